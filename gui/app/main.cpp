/*
 * Entry point; start-up and shutdown all happen in RunApplication.
 */
#include "app/application_startup.h"

int main(int argc, char** argv) { return RunApplication(argc, argv); }
