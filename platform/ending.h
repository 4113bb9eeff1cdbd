// How the process ends: the termination signals, which ask the program to end as
// "Programmende" does, and the save that every abnormal end (a fatal error, a
// run-time error, a lost display) runs before it reports.
#pragma once

// Makes SIGTERM, SIGINT and SIGHUP set the quit flag (with SA_RESTART, so that no
// file operation fails for them). The program calls it before anything else, so
// that an early signal is remembered rather than killing the process. Calling it
// again does nothing; returns true when this call installed the handlers.
bool InstallQuitSignals();
// Puts the previous handlers back (after InstallQuitSignals returned true) and
// clears the flag.
void RemoveQuitSignals();
// True once one of the signals arrived.
bool QuitSignalled();

// What an abnormal end saves: set by the start-up once the statistics are loaded,
// cleared before the normal save. Must not end the program itself.
using NExitSave = void (*)();
extern NExitSave SaveBeforeExit;
// Runs SaveBeforeExit at most once: it is cleared first, so an error inside it
// cannot start it again.
void RunSaveBeforeExit();
// An exception that nobody catches (std::terminate) runs it too, before the usual
// report and abort. Calling it again does nothing.
void InstallTerminateSave();
