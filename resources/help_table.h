// The help table (resource 7) and its subtables: which help panel belongs to each frame
// and to each of its menu items.
#pragma once

constexpr unsigned HELP_TABLE_ID = 7;

void RegisterHelpTables();
