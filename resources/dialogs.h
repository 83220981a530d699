// The program's dialog templates: About (1000), Statistics (1002), Search (2000) and the
// to-do list's Edit Date (3000).
#pragma once

void RegisterDialogs();
