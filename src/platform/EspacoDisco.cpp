#include "EspacoDisco.h"

#include "SysUtils.h"

#include <QFile>
#include <sys/resource.h>
#include <sys/statvfs.h>

qint64 EspacoLivre(const QString &pasta) {
    struct statvfs disco {};
    if (statvfs(QFile::encodeName(pasta).constData(), &disco) != 0) return -1;
    return qint64(disco.f_bavail) * qint64(disco.f_frsize);
}

qint64 LimiteTamanhoArquivo() {
    rlimit limite{};
    if (getrlimit(RLIMIT_FSIZE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return -1;
    return qint64(limite.rlim_cur);
}

QString TamanhoLegivel(qint64 bytes) {
    constexpr double kb = 1024.0, mb = kb * 1024.0, gb = mb * 1024.0;
    const double b = double(bytes);
    if (b >= gb) return FormatFloat(QStringLiteral("0.0"), b / gb) + QStringLiteral(" GB");
    if (b >= mb) return FormatFloat(QStringLiteral("0.0"), b / mb) + QStringLiteral(" MB");
    return FormatFloat(QStringLiteral("0"), b / kb) + QStringLiteral(" KB");
}

QString MensagemLimiteMotor() {
    const qint64 limite = LimiteTamanhoArquivo();
    if (limite < 0 || limite >= cTamanhoTabelaTravasMotor) return {};
    return QStringLiteral(
               "O limite de tamanho de arquivo do sistema (%1) é menor que o arquivo de controle que o "
               "banco de dados precisa (%2): o banco de dados do caixa não pode ser aberto e o sistema "
               "será encerrado. Chame o suporte para aumentar o limite de tamanho de arquivo do "
               "sistema.")
        .arg(TamanhoLegivel(limite), TamanhoLegivel(cTamanhoTabelaTravasMotor));
}
