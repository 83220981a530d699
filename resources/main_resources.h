// Menus, accelerator tables and icons of the main window and the outline, and the main
// window's own commands. Find in document and Export are with their windows
// (CMD_FIND_IN_DOCUMENT, CMD_EXPORT_DOCUMENT), the outline's in outline/outline_commands.h.
#pragma once

#include "platform/pmtypes.h"

constexpr USHORT MAIN_CMD_FILE_MENU = 300;
constexpr USHORT MAIN_CMD_NEW = 301;
constexpr USHORT MAIN_CMD_OPEN = 302;
constexpr USHORT MAIN_CMD_SAVE = 303;
constexpr USHORT MAIN_CMD_SAVE_AS = 304;
constexpr USHORT MAIN_CMD_EXIT = 305;
constexpr USHORT MAIN_CMD_VIEW_MENU = 310;
constexpr USHORT MAIN_CMD_STATISTICS = 311;
constexpr USHORT MAIN_CMD_HELP_MENU = 390;
constexpr USHORT MAIN_CMD_HELP_INDEX = 391;
constexpr USHORT MAIN_CMD_GENERAL_HELP = 392;
constexpr USHORT MAIN_CMD_USING_HELP = 393;
constexpr USHORT MAIN_CMD_KEYS_HELP = 394;
constexpr USHORT MAIN_CMD_ABOUT = 399;  // About... and Product information

void RegisterMainResources();
