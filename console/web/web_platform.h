#pragma once

// Makes the web page the console's display and keyboard, and the end of the program the
// page's end screen.
void installWebPlatform();
