#include "App/Window/TolvanApp.h"

int main(int argc, char **argv)
{
    return TolvanApp::run(argc, argv);
}
