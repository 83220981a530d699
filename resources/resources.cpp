/*
 * Runs the five registration steps in turn, so that windows created afterwards can find their
 * resources by id.
 */
#include "resources/resources.h"

#include "resources/dialogs.h"
#include "resources/help_table.h"
#include "resources/list_resources.h"
#include "resources/main_resources.h"
#include "resources/page_resources.h"

void RegisterProgramResources()
{
    RegisterHelpTables();
    RegisterDialogs();
    RegisterMainResources();
    RegisterPageResources();
    RegisterListResources();
}
