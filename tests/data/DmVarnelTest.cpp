#include "DmVarnelTest.h"

#include "MD5.h"
#include "SysUtils.h"
#include "uAtualizaBanco.h"
#include "uConstantes.h"
#include "uLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>


QString DmVarnelTest::ModeloAtualizado() {
    return TillDatabase::UpgradedTemplatePath();
}

void DmVarnelTest::SetUp() {
    ZelimoTest::SetUp();
    Conexao.DriverName = QStringLiteral("Firebird");
    const QString arquivo = Pasta.filePath(QStringLiteral("DADOS.FDB"));
    ASSERT_TRUE(QFile::copy(ModeloAtualizado(), arquivo));
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    Conexao.Database = arquivo;
    Conexao.User_Name = QStringLiteral("SYSDBA");
    ASSERT_NO_THROW(Conexao.Open());
    ASSERT_EQ(Scalar(QStringLiteral("select max(id) from versao")).toInt(), UltimoBlocoAtualizacao());
    gConexaoPrincipal = &Conexao;
    gIDEmpresa = 1;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
}

void DmVarnelTest::TearDown() {
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Conexao.Close();
    ZelimoTest::TearDown();
}

void DmVarnelTest::Exec(const QString &sql) {
    Conexao.ExecuteDirect(sql);
}

QVariant DmVarnelTest::Scalar(const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}

QString DmVarnelTest::DigestoEsperado(TDataSet *ds) {
    QString texto;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField *f = ds->Fields(i);
        if (f->FieldName().toUpper() == QLatin1String("MD5REGISTRO")) continue;
        switch (f->DataType()) {
        case ftString:
            texto += f->IsNull() ? QString() : f->Value().toString();
            break;
        case ftInteger:
            texto += QString::number(f->IsNull() ? 0 : f->Value().toInt());
            break;
        case ftFloat:
        case ftCurrency:
            texto += FloatToStr(f->IsNull() ? 0.0 : f->Value().toDouble());
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            texto += DateTimeToStr(f->IsNull() ? 0.0 : f->AsDateTime());
            break;
        default:
            break; // memo, time stamp, small and large integers, single: not in the digest
        }
    }
    return MD5TextoHex(MD5Texto(texto));
}
