// Running copies of the program find each other: a second start on a document that a
// copy of this user on this display has open hands it over, and that copy comes forward.
// Each running copy listens on a local socket of its own in the user's runtime folder
// ($XDG_RUNTIME_DIR/pmtessary, else the state folder), a folder for the user alone.
#pragma once

#include <string>

#include "platform/pmtypes.h"

// Asked, on the UI thread, whether this copy has the document at path (absolute) open; it
// answers TRUE when it has and came forward.
using PFNPMINSTANCE = BOOL (*)(const char* path);

// Starts answering the other copies of this user and display. FALSE when the socket cannot
// be made (the program goes on alone).
BOOL PmInstanceListen(PFNPMINSTANCE handler);
// Stops answering and removes the socket.
void PmInstanceStop();
// A second start: asks each running copy whether it has path open. TRUE: one has and came
// forward. FALSE: none listens or none has it (sockets left by copies that are gone are
// removed).
BOOL PmInstanceHandOver(const char* path);
// The folder the sockets are in.
std::string PmInstanceFolder();
