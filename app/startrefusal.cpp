// What the operator is told when a start is refused or goes on with a warning:
// a dialog, or, where nobody is there to answer one (the service started at
// login), the reason in the status line and the start tried again later.

#include "app/frmlumicador.h"

// Window-modal and without a nested event loop: the service never runs inside it.
void FrmLumicador::showStartMessage(QMessageBox::Icon icon, const QString &message)
{
    auto *box = new QMessageBox(icon, windowTitle().trimmed(), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void FrmLumicador::showStartError(const QString &message)
{
    emit inicioRecusado(message);
    if (novaTentativa.enabled) {
        novaTentativa.schedule(message);
        mostraNaLinhaDeEstado();
    } else
        showStartMessage(QMessageBox::Critical, message + tr("\n\nO serviço não foi iniciado."));
}

// Something in the settings worth mending that does not keep the service from running.
void FrmLumicador::showStartWarning(const QString &message)
{
    showStartMessage(QMessageBox::Warning, message + tr("\n\nO serviço foi iniciado."));
}
