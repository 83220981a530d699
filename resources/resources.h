// The program's resources (menus, accelerator tables, dialogs, icons, help table),
// registered with the window system once at start-up.
#pragma once

void RegisterProgramResources();
