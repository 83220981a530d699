// PM Tessary: the entry point. Everything else lives in the library that tests link too.
#include "app/application.h"
#include "platform/pmprocess.h"

int main(int argc, char** argv)
{
    PmCreateProcess(argc, argv, "PM Tessary");
    int rc = RunApplication(argc, argv);
    PmEndProcess();
    return rc;
}
