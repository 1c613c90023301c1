// The displays while the service is stopped: an out-of-service message, so
// nobody scans at a terminal that will not answer.

#include "app/frmlumicador.h"
#include "catalogo/consulta/lookup.h"

void FrmLumicador::escreveForaDeServico()
{
    if (ForaDeServico.isEmpty())
        return;
    for (Terminal = 0; Terminal <= 1; ++Terminal) {
        Gclear();
        Gdisplay(displayText(ForaDeServico));
    }
}

// A refused start still tells the terminals, unless another program serves
// the port: the port is taken only for the writing.
void FrmLumicador::foraDeServicoSemInicio(qint16 port, qint16 timeout)
{
    if (ForaDeServico.isEmpty() || !portLock.take(static_cast<quint16>(port)).isEmpty())
        return;
    driver.configLpt(port, timeout);
    escreveForaDeServico();
    portLock.release();
}

void FrmLumicador::limpaForaDeServico()
{
    if (ForaDeServico.isEmpty())
        return;
    for (Terminal = 0; Terminal <= 1; ++Terminal)
        Gclear();
}
