// Opens a web address in the user's browser: through xdg-open (on Windows,
// through the shell, web addresses only).
#pragma once

// 0 when xdg-open was started; 3 for a null address; otherwise the error
// number of the failed start (a missing xdg-open fails quietly). Never waits
// for the browser: finished children are collected on later calls and by
// reapLaunchedChildren().
long launch_url(const char* url);

// Collects every xdg-open started here that has ended, without waiting.
void reapLaunchedChildren();
