// The component data module: the invoice component's SSL library as the connection settings name it.
#include "uDmAcBr.h"

#include <gtest/gtest.h>

TEST(DmAcBr, SslLibraryByItsSettingName) {
    const struct {
        const char *Valor;
        TSSLLib Antes, Depois;
    } casos[] = {{"libOpenSSL", TSSLLib::libNone, TSSLLib::libOpenSSL},
                 {"libCapicomDelphiSoap", TSSLLib::libNone, TSSLLib::libCapicomDelphiSoap},
                 {"libNone", TSSLLib::libWinCrypt, TSSLLib::libNone},
                 // An unknown or empty name leaves the component as it was; the text is kept as written.
                 {"openssl", TSSLLib::libWinCrypt, TSSLLib::libWinCrypt},
                 {"", TSSLLib::libCapicom, TSSLLib::libCapicom}};
    for (const auto &c : casos) {
        TDmAcBr acbr;
        acbr.ACBrNFe1.SSLLib = c.Antes;
        acbr.BibliotecaSSL(QString::fromLatin1(c.Valor));
        EXPECT_EQ(acbr.ACBrNFe1.SSLLib, c.Depois) << c.Valor;
        EXPECT_EQ(acbr.sDLL, QString::fromLatin1(c.Valor));
    }
}
