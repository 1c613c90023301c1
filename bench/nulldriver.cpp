// A driver library that does nothing at all: a program serving with it costs
// only itself.

#include "link/ulmexlpt_abi.h"

ULMEX_DECLARE_ENTRY_POINTS

int ULMEX_CALL ConfigLpt(short, short)
{
    return 0;
}

int ULMEX_CALL Dll_Acesso(char *)
{
    return 0;
}

int ULMEX_CALL Dll_Clear(unsigned char)
{
    return 0;
}

int ULMEX_CALL Dll_PosCur(unsigned char, unsigned char, unsigned char)
{
    return 0;
}
