// The schema upgrade of the main window's creation: the till database is brought from its stored version
// (table VERSAO) to the last block, every statement applied on its own, its errors swallowed.
#pragma once

#include "uConstantes.h"

#include <functional>
#include <QString>

class TFrmSplash;
class TSQLConnection;

// The splash's label and progress bar, fed while the upgrade runs.
class IProgressoAtualizacao {
public:
    virtual ~IProgressoAtualizacao() = default;
    virtual void MostraTexto(const QString &texto) = 0;                // lblCarregando
    virtual void MostraBarra(int minimo, int maximo, int posicao) = 0; // ProgressBar1
};

// The splash form of the start-up as the upgrade's progress (nothing shown when there is no splash).
class TProgressoSplash : public IProgressoAtualizacao {
public:
    explicit TProgressoSplash(TFrmSplash *splash) : FSplash(splash) {}
    void MostraTexto(const QString &texto) override;
    void MostraBarra(int minimo, int maximo, int posicao) override;

private:
    TFrmSplash *FSplash;
};

// The technical contact and security code of the installation settings (Instalacao.ini), the code sealed.
TResponsavelTecnico ResponsavelTecnicoDaInstalacao();

// Pause after every statement step (milliseconds).
inline constexpr unsigned cPausaComandoAtualizacao = 100;

// Looks for VERSAO (creating and seeding it when missing), reads the version once and applies blocks 5 to 63,
// 72 to 82 and the terminal's own blocks. The statements' own errors (an object already there) are
// swallowed; a failed first lookup shows "Falha na consulta inicial ao banco de dados.". A version that is
// not a number skips blocks 5 to 46 and raises EConvertError before block 47, as the start-up has it shown by
// the default error box. progresso may be null (no splash). The pauses go through the platform's Sleep, none
// once the program is asked to end.
// An upgrade is whole or not at all: before its first statement the disk and the file-size limit must leave
// room for a copy of the till database file and for its growth, and the copy is taken beside it
// ("DADOS_ANTES_ATUALIZACAO.FDB" for "DADOS.FDB"). A statement the disk cannot take, a damaged file or a lost
// attachment stops the upgrade before its block's version is stored, the file is put back from the copy
// and the operator is told what failed and what to free; the copy is removed after a whole upgrade. A
// program asked to end by a signal runs the rest of the upgrade without its pauses. Answers false
// when the upgrade was refused or stopped (the start must then end), true otherwise. A database on a
// Firebird server is not copied: a stop leaves it at its last whole block.
bool AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec);

// The same with the pause given (a builder of test databases runs it without pauses).
bool AtualizaBanco(TSQLConnection &conexao, IProgressoAtualizacao *progresso,
                   const TResponsavelTecnico &respTec, const std::function<void(unsigned ms)> &pausa);
