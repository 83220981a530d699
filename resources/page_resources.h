// The page view's menu and accelerator table (resource 263).
#pragma once

void RegisterPageResources();
