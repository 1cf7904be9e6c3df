#include "startup/Passwords.h"

#include "platform/Settings.h"

namespace {
const char* const kApp = "Lumora";
const char* const kSection = "1.0";
}  // namespace

QString MainDbConnect() {
    return ";pwd=" + settings::GetSetting(kApp, kSection, "MainDbPassword", "Kq9!Tz7#Wm2");
}

QString BibleDbConnect() {
    return ";pwd=" + settings::GetSetting(kApp, kSection, "BibleDbPassword", "Kq9!Tz7#");
}
