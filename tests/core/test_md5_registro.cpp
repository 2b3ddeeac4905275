// The record digest over a dataset's declared fields: the kinds that count, null values, the regional texts
// of numbers and dates, and the digest field left out wherever it stands.
#include "DB.h"
#include "DBClient.h"
#include "MD5.h"

#include <gtest/gtest.h>

namespace {

// The size stays 0 for kinds declared without a width; here the string and fixed-char fields pass
// one.
TFieldDef Campo(const char *nome, TFieldType tipo, int tamanho = 0) {
    TFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

// An in-memory dataset with one record of every kind, the digest field in the middle.
class MD5Registro_ : public ::testing::Test {
protected:
    void SetUp() override {
        // The declaration order matters: the expected texts below join the counted fields in this
        // order, with no separator. The digest field is declared in lower case, while a test below
        // sets it in upper case.
        Cds.SetFieldDefs({Campo("DESCRICAO", ftString, 30), Campo("ID", ftInteger), Campo("VALOR", ftFloat),
                          Campo("md5registro", ftString, 32), Campo("TOTAL", ftCurrency),
                          Campo("DATA", ftDate), Campo("HORA", ftTime), Campo("EMISSAO", ftDateTime),
                          Campo("OBS", ftMemo), Campo("CRIADO", ftTimeStamp), Campo("GRANDE", ftLargeint),
                          Campo("PEQUENO", ftSmallint), Campo("TAXA", ftFMTBcd),
                          Campo("FIXO", ftFixedChar, 2)});
        Cds.CreateDataSet();
        // The record is never posted, so each test digests a pending record whose fields are null
        // until set.
        Cds.Append();
    }
    void Set(const char *campo, const QVariant &valor) {
        Cds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
    QString Digest() { return MD5Registro(Cds); }
    // Hashes a text written out by hand, so a mismatch points at how the record's text was put
    // together.
    static QString Esperado(const QString &texto) { return MD5TextoHex(MD5Texto(texto)); }

    TClientDataSet Cds;
};

} // namespace

TEST_F(MD5Registro_, NullsOfEveryCountedKind) {
    // Null string: nothing; null numbers: "0"; null dates: the short date of day 0.
    EXPECT_EQ(Digest(), Esperado(QStringLiteral("00030/12/189930/12/189930/12/1899")));
}

TEST_F(MD5Registro_, ValuesInTheRegionalTexts) {
    Set("DESCRICAO", QStringLiteral("CAFÉ"));
    Set("ID", 42);
    Set("VALOR", 12.5);
    // In binary this sum is slightly above 0.3, yet the text must be "0,3", without the stray
    // digits.
    Set("TOTAL", 0.1 + 0.2);
    Cds.FieldByName(QStringLiteral("DATA"))->SetAsDateTime(EncodeDate(2026, 12, 14));
    // A bare time falls on day 0, so it reads "30/12/1899 09:05:07"; DATA, at midnight, shows no
    // time at all.
    Cds.FieldByName(QStringLiteral("HORA"))->SetAsDateTime(EncodeTime(9, 5, 7, 0));
    Cds.FieldByName(QStringLiteral("EMISSAO"))
        ->SetAsDateTime(EncodeDate(2026, 1, 2) + EncodeTime(0, 0, 1, 0));
    EXPECT_EQ(Digest(),
              Esperado(QStringLiteral("CAFÉ4212,50,314/12/202630/12/1899 09:05:0702/01/2026 00:00:01")));
}

TEST_F(MD5Registro_, FieldsThatDoNotCount) {
    Set("ID", 1);
    const QString antes = Digest();
    const std::pair<const char *, QVariant> mudancas[] = {{"OBS", QStringLiteral("observação")},
                                                          {"GRANDE", 123456789012LL},
                                                          {"PEQUENO", 7},
                                                          {"TAXA", 3.25},
                                                          {"FIXO", QStringLiteral("AB")},
                                                          {"MD5REGISTRO", QStringLiteral("x")}};
    // The changes pile up on the same record, which works because none of them may move the
    // digest.
    for (const auto &[campo, valor] : mudancas) {
        Set(campo, valor);
        EXPECT_EQ(Digest(), antes) << campo;
    }
    Cds.FieldByName(QStringLiteral("CRIADO"))->SetAsDateTime(EncodeDate(2026, 12, 14));
    EXPECT_EQ(Digest(), antes);
}

TEST_F(MD5Registro_, FieldsThatCount) {
    const QString antes = Digest();
    const std::pair<const char *, QVariant> mudancas[] = {
        {"DESCRICAO", QStringLiteral("A")}, {"ID", 1}, {"VALOR", 0.5}, {"TOTAL", 2.0}};
    for (const auto &[campo, valor] : mudancas) {
        // Starts each field from an all-null record. Without this, an earlier change would keep
        // the digest different and hide a field that is not counted.
        Cds.Cancel();
        Cds.Append();
        Set(campo, valor);
        EXPECT_NE(Digest(), antes) << campo;
    }
    for (const char *campo : {"DATA", "HORA", "EMISSAO"}) {
        Cds.Cancel();
        Cds.Append();
        Cds.FieldByName(QString::fromLatin1(campo))
            ->SetAsDateTime(EncodeDate(2026, 12, 14) + EncodeTime(10, 0, 0, 0));
        EXPECT_NE(Digest(), antes) << campo;
    }
}

// The digest field is a string like its neighbour, so only its name sets it apart. The expected
// digest is a literal, which also pins the lower-case hex form without going through Esperado.
TEST(MD5Registro, OnlyNullStringsGiveTheEmptyTextDigest) {
    TClientDataSet cds;
    TFieldDef a, b;
    a.Name = QStringLiteral("A");
    a.DataType = ftString;
    a.Size = 5;
    b = a;
    b.Name = QStringLiteral("MD5REGISTRO");
    cds.SetFieldDefs({a, b});
    cds.CreateDataSet();
    cds.Append();
    EXPECT_EQ(MD5Registro(cds), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}
