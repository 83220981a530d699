#include "resources/resources.h"

#include "resources/help_table.h"

void RegisterProgramResources()
{
    RegisterHelpTables();
}
