// The recorded readings of the data set: the timing database and the
// recordings the build spoke, and their agreement with the sound units the
// program cuts from its panes (the k-th pair of a chapter belongs to the k-th
// voiced unit), in English, Mandarin and Cantonese.
#include "panes/WindowDraw.h"
#include "phonetics/SoundUnits.h"
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/readings/ReadingWindow.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace readings {
namespace {

struct TimingRow {
    bool null = false;
    QList<qint64> numbers;
};

// Every row of the three tables, by table and chapter key.
std::map<QString, TimingRow> ReadAllTimings(const QString& path) {
    std::map<QString, TimingRow> rows;
    auto db = dao::OpenDatabase(path, false, true, BibleDbConnect());
    for (const QString table : {"mandpos", "cantpos", "kjvpos"}) {
        auto rs = db->OpenRecordset(table);
        for (; !rs->Eof(); rs->MoveNext()) {
            TimingRow row;
            row.null = rs->Fields("position").IsNull();
            for (const QString& n : rs->Fields("position").Text().split(',', Qt::SkipEmptyParts))
                row.numbers << n.toLongLong();
            rows[table + " " + rs->Fields("chapter").Text()] = row;
        }
        rs->Close();
    }
    db->Close();
    return rows;
}

using BuiltReadings = ReadingWindow;

// A recording decoded from its start to its end by the media framework the
// player uses, as 16-bit mono samples; empty where it could not be.
struct Decoded {
    std::vector<qint16> samples;
    int rate = 0;
    QString error;
};

Decoded DecodeWhole(const QString& path) {
    Decoded out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, 0, file.errorString()};
    QAudioDecoder decoder;
    QAudioFormat mono;
    mono.setSampleFormat(QAudioFormat::Int16);
    mono.setChannelCount(1);
    decoder.setAudioFormat(mono);
    decoder.setSourceDevice(&file);
    QEventLoop loop;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        if (buffer.format().sampleFormat() != QAudioFormat::Int16 || buffer.format().channelCount() != 1) {
            out.error = "the decoder gave another format than 16-bit mono";
            return loop.quit();
        }
        out.rate = buffer.format().sampleRate();
        const qint16* data = buffer.constData<qint16>();
        out.samples.insert(out.samples.end(), data, data + buffer.frameCount());
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
        out.error = decoder.errorString();
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, [&] {
        out.error = "not decoded in 120 s";
        loop.quit();
    });
    decoder.start();
    loop.exec();
    if (out.error.isEmpty() && out.samples.empty()) out.error = "no sound decoded";
    return out;
}

// The loudest sample from `fromMs` to `toMs` of the decoded sound.
int PeakBetween(const Decoded& d, qint64 fromMs, qint64 toMs) {
    const auto at = [&](qint64 ms) { return std::clamp<qint64>(ms * d.rate / 1000, 0, qint64(d.samples.size())); };
    int peak = 0;
    for (qint64 k = at(fromMs); k < at(toMs); ++k) peak = std::max(peak, std::abs(int(d.samples[size_t(k)])));
    return peak;
}

// Every unit of a recorded chapter is heard where its times say, as the
// player decodes the recording: there is sound within each unit's times,
// and the pause between two units is silent (but for its first and last
// 10 ms, where the encoding may smear a unit's edge). A unit lit early or
// late by the encoder's and decoder's delay (50 ms) lights over a pause
// that carries the end or the start of a word.
TEST_F(BuiltReadings, EachUnitIsHeardWhereItsTimesSay) {
    const auto rows = ReadAllTimings(AppDir() + "data/pos.dll");
    constexpr int kSilent = 400;  // the level below which the builder trims a unit's silence
    constexpr qint64 kEdgeMs = 10;
    const std::pair<ReadingVoice, std::pair<int, int>> chapters[] = {
        {ReadingVoice::Mandarin, {43, 3}}, {ReadingVoice::Cantonese, {19, 23}}, {ReadingVoice::English, {1, 1}}};
    for (const auto& [voice, where] : chapters) {
        const QString name = TimingTable(voice) + " " + ChapterKey(where.first, where.second);
        SCOPED_TRACE(name.toStdString());
        const auto row = rows.find(name);
        ASSERT_NE(row, rows.end());
        const QList<qint64>& n = row->second.numbers;
        const Decoded sound = DecodeWhole(RecordingPath(AppDir() + "sound/", voice, where.first, where.second));
        ASSERT_TRUE(sound.error.isEmpty()) << sound.error.toStdString();
        QStringList silentUnits, loudPauses;
        for (qsizetype k = 0; k + 1 < n.size(); k += 2) {
            const qint64 start = UnitsToMs(n[k]), end = UnitsToMs(n[k + 1]);
            if (PeakBetween(sound, start, end) < kSilent) silentUnits << QString("%1-%2 ms").arg(start).arg(end);
            if (k + 2 >= n.size()) break;
            const qint64 next = UnitsToMs(n[k + 2]);
            if (next - end <= 2 * kEdgeMs) continue;
            if (const int peak = PeakBetween(sound, end + kEdgeMs, next - kEdgeMs); peak >= kSilent)
                loudPauses << QString("%1-%2 ms (%3)").arg(end).arg(next).arg(peak);
        }
        EXPECT_TRUE(silentUnits.isEmpty()) << silentUnits.size() << " units without sound, the first: "
                                           << silentUnits.mid(0, 5).join(", ").toStdString();
        EXPECT_TRUE(loudPauses.isEmpty()) << loudPauses.size() << " of " << n.size() / 2 - 1
                                          << " pauses with sound, the first: "
                                          << loudPauses.mid(0, 5).join(", ").toStdString();
    }
}

TEST_F(BuiltReadings, RecordingsAndTimingsOfTheDataSet) {
    const auto rows = ReadAllTimings(AppDir() + "data/pos.dll");
    struct Case { ReadingVoice voice; int book, chapter; bool recording; const char* timings; };
    const Case cases[] = {
        {ReadingVoice::Mandarin, 1, 1, true, "list"},     {ReadingVoice::Mandarin, 19, 23, true, "list"},
        {ReadingVoice::Mandarin, 43, 3, true, "list"},    {ReadingVoice::Mandarin, 46, 13, true, "list"},
        {ReadingVoice::Cantonese, 1, 1, true, "list"},    {ReadingVoice::Cantonese, 19, 23, true, "list"},
        {ReadingVoice::Cantonese, 43, 3, true, "list"},   {ReadingVoice::Cantonese, 46, 13, true, "list"},
        {ReadingVoice::English, 1, 1, true, "list"},      {ReadingVoice::English, 1, 2, true, "list"},
        {ReadingVoice::English, 1, 3, false, "list"},     {ReadingVoice::English, 19, 23, true, "null"},
        {ReadingVoice::English, 1, 4, false, "no row"},   {ReadingVoice::Mandarin, 1, 2, false, "no row"},
    };
    for (const Case& c : cases) {
        const QString name = TimingTable(c.voice) + " " + ChapterKey(c.book, c.chapter);
        const QString file = RecordingPath(AppDir() + "sound/", c.voice, c.book, c.chapter);
        EXPECT_EQ(QFileInfo(file).isFile(), c.recording) << name.toStdString();
        const auto row = rows.find(name);
        if (QString(c.timings) == "no row") {
            EXPECT_EQ(row, rows.end()) << name.toStdString();
            continue;
        }
        ASSERT_NE(row, rows.end()) << name.toStdString();
        EXPECT_EQ(row->second.null, QString(c.timings) == "null") << name.toStdString();
        if (row->second.null) continue;
        const QList<qint64>& n = row->second.numbers;
        ASSERT_FALSE(n.isEmpty()) << name.toStdString();
        EXPECT_EQ(n.size() % 2, 0) << name.toStdString();
        EXPECT_GT(n[0], 0) << "the first unit starts after a silence";
        for (qsizetype k = 1; k < n.size(); ++k) EXPECT_GT(n[k], n[k - 1]) << name.toStdString() << " at " << k;
        if (c.recording) {
            const qint64 length = platform::Mp3Duration(file);
            EXPECT_LE(UnitsToMs(n.back()), length) << "the last word ends inside " << file.toStdString();
            EXPECT_GT(UnitsToMs(n.back()), length - 2000) << file.toStdString();
        }
    }
}

// Each recorded chapter's pane makes exactly as many voiced units as its
// timing list has pairs, and every one of them gets its times.
TEST_F(BuiltReadings, EveryVoicedUnitOfARecordedPaneHasItsTimes) {
    const auto rows = ReadAllTimings(AppDir() + "data/pos.dll");
    StartFirstVersion();
    struct Case { int version, soundMode, book, chapter; };
    const Case cases[] = {
        {3, 1, 1, 1}, {3, 1, 1, 2},                                  // KJV
        {1, 2, 1, 1}, {1, 2, 19, 23}, {1, 2, 43, 3}, {1, 2, 46, 13},  // cunpshen, Mandarin
        {1, 1, 1, 1}, {1, 1, 19, 23}, {1, 1, 43, 3}, {1, 1, 46, 13},  // cunpshen, Cantonese
        {2, 2, 1, 1}, {2, 1, 43, 3},                                 // cunpgod: 上帝 one unit as "　神"
    };
    for (const Case& c : cases) {
        WindowRec& r = PaneAt(1);
        r.Version = c.version;
        r.SoundMode = c.soundMode;
        r.Volume = c.book;
        r.Chapter = c.chapter;
        r.Code = QString("%1:%2:1").arg(c.book).arg(c.chapter);
        LoadWindowContent(1);
        DrawWindowText(1, false);
        ASSERT_EQ(r.SoundUnitCount, 0) << "a layout empties the units";
        ASSERT_TRUE(BuildSoundUnitsOf(1));
        const QString name = TimingTable(PaneVoice(1)) + " " + ChapterKey(c.book, c.chapter);
        const auto row = rows.find(name);
        ASSERT_NE(row, rows.end()) << name.toStdString();
        int voiced = 0, timed = 0;
        for (int k = 1; k <= r.SoundUnitCount; ++k) {
            const SoundUnit& u = r.SoundUnits[size_t(k)];
            if (u.Punct != 0 || u.Word == " ") continue;
            ++voiced;
            timed += u.StartPos > 0 && u.EndPos > u.StartPos;
        }
        EXPECT_EQ(voiced * 2, row->second.numbers.size()) << name.toStdString() << " version " << c.version;
        EXPECT_EQ(timed, voiced) << name.toStdString() << " version " << c.version;
    }
}

}  // namespace
}  // namespace readings
