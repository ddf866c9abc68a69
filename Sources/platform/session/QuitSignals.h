#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into QCoreApplication::exit(0) on the main thread, so
// the app leaves by its normal path (aboutToQuit: a running lock gives the input back and
// hides its windows) instead of dying with input grabbed. Call once, after the
// application object exists.
void quitOnTerminationSignals();
