// The electronic-invoice document (NF-e model 55, NFC-e model 65) of layout 4.00 as the invoice component
// holds it: the groups and tags the builder (TDmVarnel::GerarNFe) fills, under their layout names, and what
// the receipt template reads. The terminal neither signs nor sends it: the access key, the QR code, the
// signed XML and the authorisation are filled by whoever signs and sends it, never by the builder.
#pragma once

#include "SysUtils.h"

#include <QString>
#include <vector>

struct TNFeIde {
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    int indPag = 0; // 0 payment in cash
    int mod = 55;
    int serie = 1;
    int nNF = 0;
    TDateTime dhEmi = 0, dhSaiEnt = 0;
    TDateTime dhCont = 0; // contingency: when it began, and why
    QString xJust;
    int tpNF = 1;   // 1 outgoing
    int tpEmis = 1; // 1 normal ... 9 NFC-e offline contingency
    int tpAmb = 2;  // 1 production, 2 test
    QString verProc;
    int cMunFG = 0;
    int finNFe = 1;
    int idDest = 1; // 1 internal, 2 interstate
    int tpImp = 1;  // 1 portrait, 4 NFC-e receipt
    int indFinal = 0, indPres = 0;
};

struct TNFeEndereco {
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0; // the digits as a number: eight digits with leading zeros when written
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};

struct TNFeEmit {
    QString CNPJCPF, IE, IEST, xNome, xFant, IM, CNAE;
    int CRT = 1; // 1 Simples Nacional, 2 Simples Nacional excess revenue, 3 normal regime
    TNFeEndereco EnderEmit;
};

struct TNFeDest {
    QString CNPJCPF;
    int indIEDest = 9; // 1 taxpayer, 2 exempt, 9 not a taxpayer
    QString IE, ISUF, xNome;
    TNFeEndereco EnderDest;
};

struct TNFeEntrega {
    QString CNPJCPF, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
};

struct TNFeProd {
    QString cProd, cEAN, cEANTrib, xProd, NCM, CEST, EXTIPI, CFOP, uCom, uTrib;
    double qCom = 0, qTrib = 0, vUnCom = 0, vUnTrib = 0;
    double vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0;
};

struct TNFeICMS {
    int orig = 0;
    QString CST;   // normal regime: two digits; empty when unset
    int CSOSN = 0; // Simples Nacional: 101 ... 900; 0 when unset
    int modBC = 3, modBCST = 4;
    double vBC = 0, pICMS = 0, vICMS = 0, pRedBC = 0;
    double pMVAST = 0, pRedBCST = 0, vBCST = 0, pICMSST = 0, vICMSST = 0;
};

struct TNFePIS {
    bool Informado = false;
    QString CST;
    double vBC = 0, pPIS = 0, vPIS = 0;
};

struct TNFeCOFINS {
    bool Informado = false;
    QString CST;
    double vBC = 0, pCOFINS = 0, vCOFINS = 0;
};

struct TNFeII {
    bool Informado = false;
    double vBC = 0, vDespAdu = 0, vII = 0, vIOF = 0;
};

struct TNFeDet {
    int nItem = 0;
    TNFeProd Prod;
    TNFeICMS ICMS;
    TNFePIS PIS;
    TNFeCOFINS COFINS;
    TNFeII II;
};

struct TNFeICMSTot {
    double vBC = 0, vICMS = 0, vBCST = 0, vST = 0, vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0, vII = 0,
           vIPI = 0, vPIS = 0, vCOFINS = 0, vOutro = 0, vNF = 0;
    double vTotTrib = 0; // approximate tax burden (federal, state and municipal)
};

// Services and withholdings: the terminal issues none, so they stay 0.
struct TNFeISSQNtot {
    double vServ = 0, vBC = 0, vISS = 0, vPIS = 0, vCOFINS = 0;
};
struct TNFeRetTrib {
    double vRetPIS = 0, vRetCOFINS = 0, vRetCSLL = 0, vBCIRRF = 0, vIRRF = 0, vBCRetPrev = 0, vRetPrev = 0;
};

struct TNFeTotal {
    TNFeICMSTot ICMSTot;
    TNFeISSQNtot ISSQNtot;
    TNFeRetTrib retTrib;
};

struct TNFeTransporta {
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF;
};

struct TNFeTransp {
    int modFrete = 9; // 0 on the issuer's account, 9 no transport
    TNFeTransporta transporta;
};

struct TNFeFat {
    QString nFat;
    double vOrig = 0, vDesc = 0, vLiq = 0;
};
struct TNFeDup {
    QString nDup;
    TDateTime dVenc = 0;
    double vDup = 0;
};
struct TNFeCobr {
    TNFeFat fat;
    std::vector<TNFeDup> dup;
};

struct TNFeDetPag {
    QString
        tPag; // "01" cash, "02" cheque, "03" credit card, "04" debit card, "05" store credit, "17" PIX, "99"
    double vPag = 0;
    bool Cartao = false; // the card group below is filled
    int tpIntegra = 2;   // 1 integrated with the card exchange, 2 not
    QString CNPJ, tBand, cAut;
};

struct TNFePag {
    std::vector<TNFeDetPag> detPag;
    double vTroco = 0;
};

struct TNFeInfAdic {
    QString infAdFisco, infCpl;
};

struct TNFe {
    TNFeIde Ide;
    TNFeEmit Emit;
    TNFeDest Dest;
    TNFeEntrega Entrega;
    std::vector<TNFeDet> Det;
    TNFeTotal Total;
    TNFeTransp Transp;
    TNFeCobr Cobr; // NF-e only
    TNFePag Pag;   // NFC-e only
    TNFeInfAdic InfAdic;

    // Filled by the signing and sending, never by the builder.
    QString ChaveAcesso;    // 44 digits
    QString QRCode;         // the consultation address the QR code carries
    QString URLConsulta;    // "Consulte pela chave de acesso em:"
    QString Protocolo;      // authorisation protocol
    TDateTime dhRecbto = 0; // authorisation time
    QString XMLOriginal;    // the signed document as it was sent
};
