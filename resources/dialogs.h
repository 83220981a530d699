// The program's dialog templates: About (1000), Statistics (1002), Search (2000), the
// to-do list's Edit Date (3000) and the table sync's link (670, sync/sync_view.h).
#pragma once

void RegisterDialogs();
