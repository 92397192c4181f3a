// Resource and control identifiers of Varnel_IDE.exe (also read by windres).
#pragma once

#define VARNEL_ICON 1
#define VARNEL_COMPILE_GLYPH 101

#define VARNEL_ID_EDIT1 1001
#define VARNEL_ID_BUTTON1 1002
#define VARNEL_ID_BITBTN1 1003
#define VARNEL_ID_LABEL1 1004
