#include "resources/resources.h"

#include "resources/dialogs.h"
#include "resources/help_table.h"

void RegisterProgramResources()
{
    RegisterHelpTables();
    RegisterDialogs();
}
