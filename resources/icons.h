// The icons of the program, the outline, the node kinds and their views.
#pragma once

void RegisterIcons();
