// Menus, accelerator tables and icons of the main window and the outline.
#pragma once

void RegisterMainResources();
