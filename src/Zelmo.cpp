#include "toolkit/Application.h"
#include "ui/Zelmou1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TZelmof1 Zelmof1;
    return application.Run(Zelmof1);
}
