/*
 * Builds the settings dialog in code, then checks and reads its values. The constructor lays out
 * fixed-position controls and attaches the handlers last. The connection type decides which proxy
 * fields are open, automatic set-up fills them from the browser's proxy in the current user's
 * registry, and the hours box follows the update choice. FirstProblem is the single check of all
 * fields: Validate runs it when OK is pressed and shows the first failure. Values runs it again
 * and throws EConvertError before reading anything, so the conversions after it cannot fail.
 */
#include "dialogs/Config.h"

#include "platform/forms/FormLook.h"

#include "dialogs/NumEdit.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/win/Registry.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>

namespace velvane {

namespace {

const char* const kInternetSettings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

QString Q(const char* text) { return QString::fromUtf8(text); }

// adjustSize comes before move, so the label takes the size of its text and only its position is
// given.
QLabel* Label(const char* text, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(Q(text), parent);
    label->adjustSize();
    label->move(left, top);
    return label;
}

std::optional<int> WholeNumber(const String& text)
{
    // The conversion error becomes nullopt, so callers can tell "not a number" apart from a number
    // that is out of range.
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The browser's proxy, "" when none is set.
String ReadBrowserProxy()
{
    // Opened read-only under HKEY_CURRENT_USER. When the key cannot be opened, the result stays
    // empty.
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    String value;
    if (registry.OpenKeyReadOnly(kInternetSettings)) {
        value = registry.ReadString("ProxyServer");
        registry.CloseKey();
    }
    return value;
}

struct ProxyAddress {
    String ip;
    int port = 0;
};

// "host:port" split at the first ':'; without one the whole text is the port.
// nullopt when the port part is not a whole number, as in the per-protocol
// form "http=host:port;ftp=host:port".
std::optional<ProxyAddress> SplitProxy(const String& value)
{
    // For example, "proxy:8080" gives host "proxy" and port 8080, while "8080" gives port 8080 and
    // an empty host.
    const auto colon = value.find(':');
    const String portText = colon == String::npos ? value : value.substr(colon + 1);
    const std::optional<int> port = WholeNumber(portText);
    if (!port) return std::nullopt;
    ProxyAddress address{colon == String::npos ? String() : value.substr(0, colon), *port};
    if (address.ip.empty()) address.ip = "0.0.0.0";
    return address;
}

String BadProxyMessage(const String& value)
{
    return "Valor inválido no campo \"Configuração automática\": o proxy do navegador padrão (\"" + value +
           "\") não está no formato endereço:porta.";
}

// A host name (letters, digits and hyphens in dotted labels) or an IP
// address, as a proxy can be reached at; no blanks.
bool IsHostAddress(const String& text)
{
    // 253 characters is the longest host name accepted.
    if (text.empty() || text.size() > 253) return false;
    // Any colon means the text can only be an IPv6 address.
    if (text.find(':') != String::npos) {
        in6_addr v6;
        return inet_pton(AF_INET6, text.c_str(), &v6) == 1;
    }
    bool allNumeric = true;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const String label = text.substr(start, dot == String::npos ? String::npos : dot - start);
        // Each dotted label has 1 to 63 characters and no hyphen at either end, so "host.", "a..b"
        // and "-a.b" fail.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool digit = c >= '0' && c <= '9';
            if (!digit && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') return false;
            // A hyphen is not a digit, so "1-2" counts as a host name and is not checked as an
            // address.
            allNumeric = allNumeric && digit;
        }
        if (dot == String::npos) break;
        start = dot + 1;
    }
    // Numbers alone make an IPv4 address or nothing.
    in_addr v4;
    return !allNumeric || inet_pton(AF_INET, text.c_str(), &v4) == 1;
}

String NotANumber(const char* field, const String& text)
{
    // An empty field gets its own wording, so a blank port is not reported as the text "" not
    // being a number.
    const String why = text.empty() ? String("o campo está vazio") : "\"" + text + "\" não é um número inteiro";
    return String("Valor inválido no campo ") + field + ": " + why + ".";
}

} // namespace

TCfgForm::TCfgForm(TComponent* owner) : TForm(owner)
{
    SetName("CfgForm");
    QWidget* window = Widget();
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetCaption("Configurações");
    Position = TPosition::poScreenCenter;
    SetClassicFont(window);
    // The size is fixed, and every control below is placed at absolute coordinates inside it.
    window->setFixedSize(427, 404);

    MailDerss = Named(new TLabeledEdit("E-Mail ( Servidor SMTP )", window), "MailDerss");
    MailDerss->SetBounds(8, 24, 411, 21);

    Atualization = Named(new TRadioGroup("Atualizar a cada...",
                                         {"Inicialização", "1 vez por dia", "                   hora(s)", "Semana",
                                          "Conexão"},
                                         window),
                         "Atualization");
    Atualization->setGeometry(8, 54, 205, 140);
    Atualization->SetItemIndex(0);
    // The hours box sits in the blank start of the third item's line.
    QRadioButton* hoursItem = Atualization->Button(2);
    // The box is a child of the third radio button, placed at x 22, so it stands inside that
    // item's blank caption.
    TimeLength = Named(new TComboBox(true, hoursItem), "TimeLength");
    // Offers 1 to 12, the same range TimeLengthChange holds typed text to.
    for (int hours = 1; hours <= 12; ++hours) TimeLength->addItem(QString::number(hours));
    TimeLength->SetText("1");
    TimeLength->setGeometry(22, 0, 52, 21);
    // The button is at least 23 pixels tall so the 21-pixel box fits inside it.
    hoursItem->setMinimumHeight(23);

    Order = Named(new TRadioGroup("Ordem", {"Sequencial", "Aleatória"}, window), "Order");
    Order->setGeometry(221, 54, 198, 64);
    Order->SetItemIndex(0);

    TrackPriorityLabel = Label("Prioridade de download", window, 225, 124);
    // Positions 0 to 3 line up with the four labels placed under the bar; the starting position 2
    // is the third label.
    TrackPriority = Named(new TTrackBar(0, 3, window), "TrackPriority");
    TrackPriority->setGeometry(221, 140, 198, 32);
    TrackPriority->setTickPosition(QSlider::TicksBothSides);
    TrackPriority->SetPosition(2);
    Label(" Baixa", window, 221, 174);
    Label("Média", window, 279, 174);
    Label("Nornal", window, 336, 174);
    Label("Alta ", window, 393, 174);

    ProXY = Named(new QGroupBox(Q("Conexão"), window), "ProXY");
    ProXY->setGeometry(8, 200, 411, 112);
    ConType = Named(new TComboBox(false, ProXY), "ConType");
    ConType->AddItems({"-----------", "DialUp ( 56.6 Kbps  )", "Rede ( 10 Mb )", "Proxy ( 56.6 Kbps  )",
                       "Hight Speed ( 256Kbps + )"});
    ConType->SetItemIndex(0);
    ConType->setGeometry(8, 22, 200, 22);
    AutoProxy = Named(new TCheckBox("Configuração automática", ProXY), "AutoProxy");
    AutoProxy->setToolTip(Q("Detectar as configurações Proxy do navegador padrão"));
    AutoProxy->setGeometry(216, 24, 188, 18);
    // Automatic set-up, IP and port start disabled, which matches the first connection type.
    // ConTypeChange opens them.
    AutoProxy->setEnabled(false);
    ProXY_IPLabel = Label("IP:", ProXY, 8, 58);
    ProXY_IP = Named(new TEdit(ProXY), "ProXY_IP");
    ProXY_IP->setGeometry(32, 54, 130, 21);
    ProXY_IP->SetText("0.0.0.0");
    ProXY_IP->setEnabled(false);
    ProXY_PortLabel = Label("Porta:", ProXY, 176, 58);
    ProXY_Port = Named(new TIntEdit(ProXY), "ProXY_Port");
    ProXY_Port->setGeometry(214, 54, 56, 21);
    ProXY_Port->setEnabled(false);
    SilentDownload = Named(new TCheckBox("Download silencioso", ProXY), "SilentDownload");
    SilentDownload->setToolTip(Q("Exibir ou não a barra de progresso durante o donwload da imagem"));
    SilentDownload->setGeometry(8, 86, 240, 18);

    // The frame is drawn on the window; the controls inside it stand on the
    // window over it.
    VELDrawEdge1 = Named(new TVELDrawEdge(this, window), "VELDrawEdge1");
    VELDrawEdge1->SetBounds(0, 320, 427, 84);
    UseDefaultImage =
        Named(new TCheckBox("Baixar imagem padrão quando não localizar imagem na web", window), "UseDefaultImage");
    UseDefaultImage->setGeometry(8, 328, 411, 18);
    Activate = Named(new TCheckBox("Ativar Lumetra", window), "Activate");
    Activate->setGeometry(8, 350, 200, 18);
    Btn_OK = Named(new TVELButton(this, window), "Btn_OK");
    Btn_OK->SetCaption("&OK");
    Btn_OK->SetBounds(258, 370, 75, 25);
    Btn_OK->SetDefault(true);
    Btn_Cancel = Named(new TVELButton(this, window), "Btn_Cancel");
    Btn_Cancel->SetCaption("&Cancelar");
    // Cancel closes the dialog through its ModalResult alone. OK sets ModalResult in Btn_OKClick,
    // and only after the checks.
    Btn_Cancel->ModalResult = mrCancel;
    Btn_Cancel->SetBounds(342, 370, 75, 25);
    // Sends the frame to the bottom of the window's children, so none of the controls over it is
    // hidden.
    VELDrawEdge1->lower();

    // The handlers are attached only after the starting values are set, so setting those values
    // runs none of them.
    Atualization->OnClick = [this](QObject* sender) { AtualizationClick(sender); };
    ConType->OnChange = [this](QObject* sender) { ConTypeChange(sender); };
    AutoProxy->OnClick = [this](QObject* sender) { AutoIEProxy(sender); };
    TimeLength->OnChange = [this](QObject* sender) { TimeLengthChange(sender); };
    Btn_OK->OnClick = [this](QObject* sender) { Btn_OKClick(sender); };
    // Runs after every child exists, so all of them are fitted.
    FitToFont(window);
}

// Only item 2, the line with the hours box, uses it.
void TCfgForm::AtualizationClick(QObject*) { TimeLength->setEnabled(Atualization->ItemIndex() == 2); }

void TCfgForm::ConTypeChange(QObject*)
{
    // Disabled first, so every type except index 3 leaves automatic set-up unavailable.
    AutoProxy->setEnabled(false);
    switch (ConType->ItemIndex()) {
    case 0:
    case 1:
        ProXY_IP->setEnabled(false);
        ProXY_Port->setEnabled(false);
        AutoProxy->SetChecked(false);
        break;
    case 2:
    case 3:
        ProXY_IP->setEnabled(true);
        ProXY_Port->setEnabled(true);
        AutoProxy->SetChecked(false);
        AutoProxy->setEnabled(ConType->ItemIndex() == 3);
        break;
    default: break;  // broadband keeps the fields as they were
    }
}

void TCfgForm::AutoIEProxy(QObject*)
{
    // Unchecking does nothing: the fields keep whatever they hold.
    if (!AutoProxy->Checked()) return;
    const String value = ReadBrowserProxy();
    if (value.empty()) return;
    // Nothing is filled in from a value that does not convert whole.
    const std::optional<ProxyAddress> address = SplitProxy(value);
    if (!address) {
        // The fields are left unchanged.
        MessageDlg(BadProxyMessage(value), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    ProXY_IP->SetText(address->ip);
    ProXY_Port->SetValue(address->port);
}

void TCfgForm::TimeLengthChange(QObject*)
{
    // Text that is no number yet (an empty box while typing) is left to the
    // check on OK.
    const std::optional<int> hours = WholeNumber(TimeLength->Text());
    if (!hours) return;
    // Clamps numbers that are typed in: 0 or -3 becomes "1", and 20 becomes "12".
    if (*hours < 1) TimeLength->SetText("1");
    else if (*hours > 12) TimeLength->SetText("12");
}

void TCfgForm::Btn_OKClick(QObject*)
{
    // A failed check keeps the dialog open, with the failing field focused.
    if (!Validate()) return;
    // Any non-empty address is accepted here; its form is not checked.
    if (!MailDerss->Text().empty()) {
        ModalResult = mrOk;
        return;
    }
    const String question = Format(
        "Sem um endereço de e-mail válido não será posível enviar imagens ou efetuar o registro on-line %s Continuar?",
        {String("\r")});
    // Only Yes closes the dialog with mrOk; No leaves it open for editing.
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes) ModalResult = mrOk;
}

namespace {

struct Problem {
    String message;
    QWidget* field = nullptr;
};

// The first field that does not convert, in the order the settings are taken.
std::optional<Problem> FirstProblem(const TCfgForm& form)
{
    // The hours text must convert even while the hours box is disabled.
    const String hours = form.TimeLength->Text();
    if (!WholeNumber(hours)) return Problem{NotANumber("\"hora(s)\" de \"Atualizar a cada...\"", hours), form.TimeLength};
    const String port = form.ProXY_Port->Text();
    const std::optional<int> portNumber = WholeNumber(port);
    // The port text must be a number even while the port field is disabled, because Values reads
    // it either way. An empty field fails.
    if (!portNumber) return Problem{NotANumber("\"Porta\" do proxy", port), form.ProXY_Port};
    // The proxy's fields count where the connection type uses them.
    if (form.ProXY_IP->isEnabled() && !IsHostAddress(form.ProXY_IP->Text()))
        return Problem{"Valor inválido no campo \"IP\" do proxy: \"" + form.ProXY_IP->Text() +
                           "\" não é um nome nem um endereço IP.",
                       form.ProXY_IP};
    // The range is checked only when the port is in use: 0 and 70000 both fail.
    if (form.ProXY_Port->isEnabled() && (*portNumber < 1 || *portNumber > 65535))
        return Problem{"Valor inválido no campo \"Porta\" do proxy: " + port + " não está entre 1 e 65535.",
                       form.ProXY_Port};
    // With automatic set-up the browser's value is what the connection will
    // use, so it has to convert too.
    if (form.AutoProxy->Checked()) {
        const String value = ReadBrowserProxy();
        // An empty browser value passes; AutoIEProxy then fills nothing in.
        if (!value.empty() && !SplitProxy(value)) return Problem{BadProxyMessage(value), form.AutoProxy};
    }
    return std::nullopt;
}

} // namespace

bool TCfgForm::Validate()
{
    const std::optional<Problem> problem = FirstProblem(*this);
    if (!problem) return true;
    MessageDlg(problem->message, TMsgDlgType::mtError, mbOK);
    // Focus moves only to an enabled field. Automatic set-up can be checked yet disabled after
    // switching to the last connection type.
    if (problem->field->isEnabled()) problem->field->setFocus();
    return false;
}

TCfgValues TCfgForm::Values() const
{
    // Throws the same message Validate shows, so StrToInt below cannot throw.
    if (const std::optional<Problem> problem = FirstProblem(*this)) throw EConvertError(problem->message);
    TCfgValues values;
    values.MailUser = MailDerss->Text();
    // The update choice and the connection type are stored as their item indexes, 0 to 4.
    values.Action = Atualization->ItemIndex();
    values.TimeLength = StrToInt(TimeLength->Text());
    values.Order = Order->ItemIndex();
    values.ConType = ConType->ItemIndex();
    values.ProxyIP = ProXY_IP->Text();
    values.ProxyPort = static_cast<std::int32_t>(ProXY_Port->Value());
    values.Activate = Activate->Checked();
    values.UseDefaultImage = UseDefaultImage->Checked();
    values.IEProxyAuto = AutoProxy->Checked();
    values.Silent = SilentDownload->Checked();
    values.Priority = TrackPriority->Position();
    return values;
}

} // namespace velvane
