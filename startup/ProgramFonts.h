#pragma once
// The three interface fonts every window draws with, made when the main
// window creates its drawing surface and deleted when it frees it.
#include "platform/Gdi.h"

struct ProgramFontsState {
    platform::HFONT FontText = 0;    // Verdana 16: title strips, lists, tool windows
    platform::HFONT FontMenu = 0;    // Verdana 18: owner-drawn menus, search window
    platform::HFONT FontPaneId = 0;  // Times New Roman 14, weight 600: pane numbers
};

ProgramFontsState& ProgramFonts();

// Creates FontText, FontMenu, FontPaneId in that order; a failed one stays 0.
void CreateTextFonts();
// Deletes each font that exists and clears its handle.
void DeleteFonts();
