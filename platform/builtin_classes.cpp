// The classes of the platform's own controls, registered once by WinInitialize.
#include "platform/window_impl.h"

namespace pm {

void registerBuiltinControls()
{
    // Each control registers its class here.
}

}  // namespace pm
