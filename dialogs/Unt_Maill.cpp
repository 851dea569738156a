/*
 * A fixed-size dialog that sends a picture by e-mail through an SMTP client, either as an attached
 * file or as a web address written into the body, and reports each stage in a status bar at its
 * foot. The constructor lays out the widgets and routes every client event to a handler that
 * writes a text from Msg into that bar. Btn_SendClick checks the sender and recipient, rebuilds
 * the outgoing message and calls Deliver. Deliver connects to the user's server, tries
 * FallbackHost when that fails, sends, and restores the host and account on every exit. The flags
 * sending_ and closeAfterSend_ tie Deliver to FormClose: a close asked for mid-send drops the
 * connection, and the dialog closes only after Deliver has returned.
 */
#include "dialogs/Unt_Maill.h"

#include "platform/forms/FormLook.h"

#include "platform/forms/Application.h"
#include "platform/forms/ElidedLabel.h"
#include "platform/forms/Dialogs.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SMTPClient.h"
#include "platform/rtl/AsciiText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LastError.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace velvane {

namespace {

#include "resources/dialogs/SendGlyph.xpm"

// Turns a UTF-8 literal into a QString, so captions with accented letters keep them.
QString Q(const char* text) { return QString::fromUtf8(text); }

// The label is sized to its text and placed at (left, top); as the buddy's label, a shortcut in
// its text would move the focus to the buddy.
QLabel* BuddyLabel(const char* text, QWidget* parent, QWidget* buddy, int left, int top)
{
    auto* label = new QLabel(Q(text), parent);
    label->setBuddy(buddy);
    label->adjustSize();
    label->move(left, top);
    return label;
}

// The bar takes int while byte counts are 64-bit: negatives become 0 and anything larger is held
// at INT_MAX, so 3,000,000,000 bytes shows as 2,147,483,647.
int ToBar(std::int64_t bytes) { return static_cast<int>(std::clamp<std::int64_t>(bytes, 0, INT_MAX)); }

} // namespace

TForm_Maill::TForm_Maill(TComponent* owner) : TForm(owner), FallbackHost(VELVANE_FALLBACK_SMTP_HOST)
{
    SetName("Form_Maill");
    QWidget* window = Widget();
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetCaption("Compartilhar imagem");
    Position = TPosition::poScreenCenter;
    SetClassicFont(window);
    // The status label below is placed at y 350 with height 22, filling the window down to its
    // height of 372.
    window->setFixedSize(518, 372);

    EditFile = Named(new TLabeledEdit("Arquivo ou URL da imagem", window), "EditFile");
    EditFile->SetBounds(8, 24, 502, 21);

    Category = Named(new TComboBox(false, window), "Category");
    Category->AddItems({"Carros", "Cartoons", "Cidades", "Computação gráfica", "Filmes", "Monumentos", "Objetos",
                        "Paisagems", "Personalidades", "Pessoas", "Psicodélico", "Outros"});
    // Nothing is chosen until the user chooses.
    Category->SetItemIndex(-1);
    Category->setGeometry(8, 68, 200, 21);
    CategoryLabel = Named(BuddyLabel("Categoria", window, Category, 8, 52), "CategoryLabel");

    Adress = Named(new TComboBox(true, window), "Adress");
    Adress->AddItems({"Publicar no Velvane"});
    // The editable box starts empty rather than on its one entry, so a recipient must be typed or
    // picked; an empty one is refused at send time.
    Adress->SetText("");
    Adress->setGeometry(216, 68, 294, 21);
    AdressLabel = Named(BuddyLabel("destinatário", window, Adress, 216, 52), "AdressLabel");

    Messages = Named(new QPlainTextEdit(window), "Messages");
    Messages->setGeometry(8, 112, 502, 150);
    MessagesLabel = Named(BuddyLabel("Mensagem", window, Messages, 8, 96), "MessagesLabel");

    ProgBar = Named(new QProgressBar(window), "ProgBar");
    ProgBar->setRange(0, 100);
    ProgBar->setValue(0);
    ProgBar->setTextVisible(false);
    ProgBar->setGeometry(8, 272, 502, 16);

    Btn_Send = Named(new TBitBtn(this, window), "Btn_Send");
    Btn_Send->setText(Q("&Enviar"));
    Btn_Send->setIcon(QIcon(QPixmap(SendGlyph_xpm)));
    Btn_Send->setGeometry(354, 300, 75, 25);

    Btn_Cancel = Named(new TBitBtn(this, window), "Btn_Cancel");
    Btn_Cancel->SetKind(TBitBtnKind::bkCancel);
    Btn_Cancel->setText(Q("Cancelar"));
    // The click decides: during a send it stops the send and the dialog stays.
    Btn_Cancel->ModalResult = mrNone;
    Btn_Cancel->setGeometry(435, 300, 75, 25);

    // A status naming a long file or server text is shortened, not cut.
    StatusLabel = Named(new TElidedLabel(Q(" Enviar imagem por e-mail"), window), "StatusLabel");
    // File names and server texts are shown as they are, never as markup.
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setIndent(4);
    QFont bold;  // bold, in the window's face and size
    bold.setBold(true);
    StatusLabel->setFont(bold);
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    StatusLabel->setPalette(palette);
    StatusLabel->setAutoFillBackground(true);
    StatusLabel->setGeometry(0, 350, 518, 22);

    SMTP = new TNMSMTP(this);
    SMTP->SetName("SMTP");
    SMTP->Port = 25;
    SMTP->PostMessage.Subject = "Imagem compartilhada pelo Velvane";
    SMTP->PostMessage.LocalProgram = "Velvane";
    SMTP->ClearParams = true;
    SMTP->EventSender = window;

    // FormClose may veto the close while a send runs.
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };
    QObject::connect(Btn_Send, &QPushButton::clicked, Btn_Send, [this] { Btn_SendClick(Btn_Send); });
    QObject::connect(Btn_Cancel, &QPushButton::clicked, Btn_Cancel, [this] { Btn_CancelClick(Btn_Cancel); });
    SMTP->OnConnect = [this](QObject* s) { SMTPConnect(s); };
    SMTP->OnAuthenticationFailed = [this](QObject* s) { SMTPAuthenticationFailed(s); };
    SMTP->OnConnectionFailed = [this](QObject* s) { SMTPConnectionFailed(s); };
    SMTP->OnFailure = [this](QObject* s) { SMTPFailure(s); };
    SMTP->OnInvalidHost = [this](QObject* s) { SMTPInvalidHost(s); };
    SMTP->OnSendStart = [this](QObject* s) { SMTPSendStart(s); };
    SMTP->OnStatus = [this](QObject* s, const String& status) { SMTPStatus(s, status); };
    SMTP->OnAttachmentNotFound = [this](QObject* s, const String& file) { SMTPAttachmentNotFound(s, file); };
    SMTP->OnRecipientNotFound = [this](QObject* s, const String& to) { SMTPRecipientNotFound(s, to); };
    SMTP->OnSuccess = [this](QObject* s) { SMTPSuccess(s); };
    SMTP->OnPacketSent = [this](QObject* s) { SMTPPacketSent(s); };

    FitToFont(window);
    // Made directly by the share command, not through the application object.
    DoCreate();
}

// Every status and dialog text comes from here; it is empty while Constants is unset.
String TForm_Maill::Msg(int line) const { return Constants ? Constants(line) : String(); }

// Status texts are taken as UTF-8.
void TForm_Maill::SetStatus(const String& text) { StatusLabel->setText(QString::fromStdString(text)); }

void TForm_Maill::Btn_SendClick(QObject*)
{
    // SMTPPacketSent serves pending events during a send, so a click can arrive here while Deliver
    // is still running; such a click is ignored.
    if (sending_) return;
    // Built up front, but shown only when the recipient is the publication address.
    const String confirmation = Msg(54) + "\r" + Msg(55) + "\r" + Msg(56);
    // Without a sender address nothing can be sent: the error is shown and the dialog is set to
    // end as Cancel.
    if (MailUser.empty()) {
        MessageDlg(Msg(57) + "\r" + Msg(58), TMsgDlgType::mtError, mbOK);
        ModalResult = mrCancel;
        return;
    }
    // An empty recipient only warns; the dialog stays for the user to fill it in.
    if (Adress->Text().empty()) {
        MessageDlg(Msg(59), TMsgDlgType::mtWarning, mbOK);
        return;
    }

    // Each send starts from an empty message, whatever the last one left.
    TNMSMTP::TPostMessage& message = SMTP->PostMessage;
    message.ToAddress.Clear();
    message.Attachments.Clear();
    message.FromAddress = MailUser;
    message.FromName = SMTP->UserID;

    // An index of -1 (nothing chosen) or one past the list gives an empty category, so the body
    // then ends with Msg(61) alone.
    const int chosen = Category->ItemIndex();
    const String category =
        chosen >= 0 && chosen < Category->count() ? Category->itemText(chosen).toStdString() : String();
    message.Body.SetText(Messages->toPlainText().toStdString() + "\r\r" + Msg(61) + category);

    const String picture = EditFile->Text();
    if (picture.find("www.") != String::npos)
        message.Body.Add(Msg(62) + " " + picture);
    else
        message.Attachments.Add(picture);

    message.Date = net::MailDateNow();

    const String publication = Msg(67);
    // When the recipient text equals Msg(63), the address Msg(67) is used in its place; typed text
    // is used as it stands.
    const String recipient = Adress->Text() == Msg(63) ? publication : Adress->Text();
    message.ToAddress.Add(recipient);
    // The comparison ignores ASCII case. Publishing needs a Yes; any other answer closes the
    // dialog without sending.
    if (SameTextAscii(recipient, publication) &&
        MessageDlg(confirmation, TMsgDlgType::mtConfirmation, mbYesNo) != mrYes) {
        Close();
        return;
    }

    SetStatus(Msg(60));
    Deliver();
    // Set by FormClose while Deliver ran; the close is repeated now that sending_ is clear, so
    // FormClose accepts it.
    if (closeAfterSend_) {
        closeAfterSend_ = false;
        Close();
    }
}

void TForm_Maill::Deliver()
{
    // Set first, so that FormClose and Btn_SendClick see the send from here on.
    sending_ = true;
    Btn_Send->setEnabled(false);
    // The fallback is for this send only: the next one starts from the
    // user's own server and account again.
    struct Done {
        TForm_Maill& form;
        const String host, user;
        // Runs on every way out of Deliver, including an exception that the catch below does not
        // take. It disconnects and puts back the host and account captured at entry, then ends the
        // send state.
        ~Done()
        {
            form.SMTP->Disconnect();
            form.SMTP->Host = host;
            form.SMTP->UserID = user;
            form.sending_ = false;
            form.Btn_Send->setEnabled(true);
        }
    } done{*this, SMTP->Host, SMTP->UserID};

    try {
        try {
            SMTP->Connect();
        } catch (const EIdConnClosedGracefully&) {
            // The user stopped it: no other server is tried.
            throw;
        } catch (const Exception& own) {
            // What the user's own server did, with the system's reason for a
            // connection that failed (refused, no answer); a name not found
            // has its own line.
            String why = StatusLabel->text().toStdString();
            // Only socket errors carry a system code; other failures keep only the status text.
            const auto* socket = dynamic_cast<const EIdSocketError*>(&own);
            if (socket && socket->LastError != WSAHOST_NOT_FOUND) why += " " + SysErrorMessage(socket->LastError);
            // Cleared so that the fallback's own events write a fresh status.
            SetStatus("");
            // The fallback is tried without the user's account name.
            SMTP->UserID.clear();
            SMTP->Host = FallbackHost;
            try {
                // Only a socket error is looked at here; any failure goes on to the outer catch.
                SMTP->Connect();
            } catch (const EIdSocketError& fallback) {
                // A fallback that cannot even be found says nothing to the
                // user: the own server's failure is what to mend.
                if (fallback.LastError == WSAHOST_NOT_FOUND) SetStatus(why);
                throw;
            }
        }
        // SendMail runs only on a connection that is up; a Connect that returned without one sends
        // nothing.
        if (SMTP->Connected()) {
            SMTP->SendMail();
            SMTP->Disconnect();
            SMTP->PostMessage.Body.Clear();
        }
    } catch (const Exception&) {
        // The status line already tells what went wrong.
        SMTP->Disconnect();
    }
}

void TForm_Maill::Btn_CancelClick(QObject*)
{
    // During a connection this only drops it, and the dialog stays. Otherwise it closes, and
    // FormClose still refuses while sending_ is set, as between the two connection attempts.
    if (SMTP->Connected())
        SMTP->Disconnect();
    else
        Close();
}

void TForm_Maill::FormClose(QObject*, TCloseAction& action)
{
    if (sending_) {
        // The send stops first; the dialog closes once it has let go.
        closeAfterSend_ = true;
        SMTP->Disconnect();
        action = TCloseAction::caNone;
        return;
    }
    // The closed dialog is freed.
    action = TCloseAction::caFree;
}

void TForm_Maill::SMTPConnect(QObject*) { SetStatus(Msg(3)); }

void TForm_Maill::SMTPAuthenticationFailed(QObject*) { SetStatus(Msg(46)); }

void TForm_Maill::SMTPConnectionFailed(QObject*) { SetStatus(Msg(47)); }

void TForm_Maill::SMTPFailure(QObject*) { SetStatus(Msg(47)); }

void TForm_Maill::SMTPInvalidHost(QObject*) { SetStatus(Msg(48)); }

void TForm_Maill::SMTPSendStart(QObject*) { SetStatus(Msg(50)); }

// The server's status text is not shown; the same line Msg(51) stands for every status.
void TForm_Maill::SMTPStatus(QObject*, const String&) { SetStatus(Msg(51)); }

void TForm_Maill::SMTPAttachmentNotFound(QObject*, const String& fileName)
{
    // The missing file's name is put into Msg(45).
    SetStatus(Format(Msg(45), {fileName}));
}

void TForm_Maill::SMTPRecipientNotFound(QObject*, const String& recipient)
{
    SetStatus(Msg(49) + "[" + recipient + "]");
}

void TForm_Maill::SMTPSuccess(QObject*)
{
    SetStatus(Msg(52));
    // After a success the cancel button turns into a close button, captioned Msg(53).
    Btn_Cancel->SetKind(TBitBtnKind::bkClose);
    Btn_Cancel->setText(QString::fromStdString(Msg(53)));
    ProgBar->setValue(0);
}

void TForm_Maill::SMTPPacketSent(QObject*)
{
    // The range follows the client's total, so 40,000 of 160,000 bytes sent fills a quarter of the
    // bar.
    ProgBar->setMaximum(ToBar(SMTP->BytesTotal()));
    ProgBar->setValue(ToBar(SMTP->BytesSent()));
    // Pending events are served, so repaints happen and a Cancel click reaches Btn_CancelClick
    // while the send runs.
    if (Application) Application->ProcessMessages();
}

} // namespace velvane
