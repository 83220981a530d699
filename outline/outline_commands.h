// The outline's commands: its menus' items and its keys. The Add menu's items are the node
// kinds they add (KIND_BOOK to KIND_LIST).
#pragma once

#include "platform/pmtypes.h"

constexpr USHORT OUTLINE_CMD_ADD_MENU = 400;
constexpr USHORT OUTLINE_CMD_EDIT_MENU = 410;
constexpr USHORT OUTLINE_CMD_CUT = 411;
constexpr USHORT OUTLINE_CMD_COPY = 412;
constexpr USHORT OUTLINE_CMD_PASTE = 413;
constexpr USHORT OUTLINE_CMD_PASTE_AFTER = 414;
constexpr USHORT OUTLINE_CMD_DELETE = 415;
constexpr USHORT OUTLINE_CMD_DETAIL = 416;
constexpr USHORT OUTLINE_CMD_NAME = 417;
constexpr USHORT OUTLINE_CMD_UNDO = 418;
constexpr USHORT OUTLINE_CMD_REDO = 419;
constexpr USHORT OUTLINE_CMD_VIEW_MENU = 420;
constexpr USHORT OUTLINE_CMD_ICON = 421;
constexpr USHORT OUTLINE_CMD_FONT = 422;
// The keyboard's moves of the current entry: among its siblings, one level out or in.
constexpr USHORT OUTLINE_CMD_MOVE_UP = 430;
constexpr USHORT OUTLINE_CMD_MOVE_DOWN = 431;
constexpr USHORT OUTLINE_CMD_MOVE_OUT = 432;
constexpr USHORT OUTLINE_CMD_MOVE_IN = 433;
