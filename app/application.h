// The program's start-up, message loop and shutdown.
#pragma once

int RunApplication(int argc, char** argv);
