/*
 * Builds each connect string afresh from a password setting, looked up under MainBas's application
 * and section names with the shipped value as GetSetting's default.
 */
#include "startup/Passwords.h"

#include "platform/Settings.h"
#include "startup/MainBas.h"

namespace {
QString Password(const char* key, const char* shipped) {
    const MainBasState& m = MainBas();
    return settings::GetSetting(m.SettingsApp, m.SettingsSection, key, shipped);
}
}  // namespace

QString MainDbConnect() { return ";pwd=" + Password("MainDbPassword", "Kq9!Tz7#Wm2"); }

QString BibleDbConnect() { return ";pwd=" + Password("BibleDbPassword", "Kq9!Tz7#"); }
