#include "toolkit/Application.h"
#include "ui/Zelmou1.h"

int main(int argc, char** argv) {
    TApplication Application(argc, argv);
    TZelmof1 Zelmof1;
    return Application.Run(Zelmof1);
}
