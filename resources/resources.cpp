#include "resources/resources.h"

#include "resources/dialogs.h"
#include "resources/help_table.h"
#include "resources/main_resources.h"

void RegisterProgramResources()
{
    RegisterHelpTables();
    RegisterDialogs();
    RegisterMainResources();
}
