// The table views' menus and accelerator tables: address book (264), to-do list (265) and
// two-column list (266).
#pragma once

void RegisterListResources();
