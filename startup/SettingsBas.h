#pragma once
// The user's arrangement between runs: read once when the main window loads
// (LoadSettings, which also gives every subsystem its start values) and
// written once in the orderly shutdown (SaveSettings).
//
// Values are text. A stored value that is not a number of its key's type, or
// lies outside the key's range, reads as the key's default. The split rates
// are written and read with "." whatever the user's locale.
#include <QString>
#include <cstdint>

struct SettingsBasState {
    int SettingsLoaded = 0;
    // Main window placement; lefts and tops in twips (pixels x 15), held in
    // 32 bits: 16-bit twips overflow on screens wider than about 2,184 pixels.
    int Maximized = -1;
    qint32 NormalLeft = 0;
    qint32 NormalTop = 0;
    qint32 NormalWidth = 1024;  // pixels
    qint32 NormalHeight = 768;
    double WinRate1 = 0.5;      // split ratio of the width
    double WinRate2 = 0.5;      // split ratio of the height
};

SettingsBasState& SettingsBas();
void ResetSettingsBasForTests();

void LoadSettings();
// Writes the arrangement; when it could not be kept, says so (TellSettingsNotKept).
void SaveSettings();
// Tells the user that this run's changed settings were not kept, naming the
// settings file, why where the file system tells (the place that cannot be
// written, else the error of the failed write) and what to do for that
// cause (make room on a full disk, the advice of the system's reason, else
// make the file and its folder writable); or, with no settings folder, why
// there is none.
void TellSettingsNotKept();

// The font heights a pane takes (pixels), the font dialog's range: a stored
// height outside it, in the settings or in a bookmark, gives the default.
constexpr int kMinPaneFontSize = 16;
constexpr int kMaxPaneFontSize = 36;
constexpr int kDefaultPaneFontSize = 22;     // records 1 to 4 (18 for a Latin version)
constexpr int kDefaultOutlineFontSize = 18;  // record 0
bool IsPaneFontSize(qint64 size);

// Typed reads of one key of the program's settings location (SettingsApp,
// SettingsSection). Booleans come back as -1 / 0.
int ReadBoolSetting(const QString& key, bool defaultValue);
int ReadIntSetting(const QString& key, int defaultValue, int min = -32768, int max = 32767);
qint32 ReadLongSetting(const QString& key, qint32 defaultValue, qint32 min = INT32_MIN,
                       qint32 max = INT32_MAX);
double ReadRateSetting(const QString& key, double defaultValue);
QString ReadTextSetting(const QString& key, const QString& defaultValue);

void WriteSetting(const QString& key, const QString& value);
void WriteBoolSetting(const QString& key, int flag);
void WriteNumberSetting(const QString& key, qint64 value);
void WriteRateSetting(const QString& key, double rate);

// The normal window size for a screen width: 640 x 480 for 640, 800 or less
// than 640 pixels; 800 x 600 for 1024; 1024 x 768 for any other width.
void NormalSizeForScreen(int screenWidth, qint32& width, qint32& height);
