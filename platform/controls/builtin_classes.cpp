// The classes of the platform's own controls, registered once by WinInitialize.
#include "controls/dialog_impl.h"
#include "platform/pmcnr.h"
#include "platform/pmmle.h"
#include "window/window_impl.h"

namespace pm {

void registerBuiltinControls()
{
    // Each control registers its class here.
    registerMleClass();
    registerDialogControls();
    registerContainerClass();
}

}  // namespace pm
