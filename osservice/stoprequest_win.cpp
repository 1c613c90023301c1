#include "stoprequest.h"

// Windows asks a program to end by closing its windows (WM_CLOSE), which the
// window itself handles as "Sair".
void onStopRequest(QObject *, std::function<void()>)
{ }
