#include "resources/resources.h"

void RegisterProgramResources()
{
}
