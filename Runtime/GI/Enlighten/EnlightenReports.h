#pragma once
// The GI kit's reports into the engine log: its errors as errors, warnings as warnings and its
// console lines as log records. Installed once at start-up; any thread afterwards.

void InstallEnlightenReportHandler();
void UninstallEnlightenReportHandler();
