// The classes of the platform's own controls, registered once by WinInitialize.
#include "platform/dialog_impl.h"
#include "platform/pmcnr.h"
#include "platform/pmmle.h"
#include "platform/window_impl.h"

namespace pm {

void registerBuiltinControls()
{
    // Each control registers its class here.
    registerMleClass();
    registerDialogControls();
    registerContainerClass();
}

}  // namespace pm
