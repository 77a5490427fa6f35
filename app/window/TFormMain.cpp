#include "TFormMain.h"

#include "AppInfo.h"
#include "AppMessages.h"
#include "CaptionFit.h"
#include "FixedWindowPlacement.h"
#include "PaintPacer.h"
#include "ReportWindow.h"
#include "RunReportFile.h"
#include "FolderIntake.h"
#include "QueueKeys.h"
#include "QueueOrder.h"
#include "QueueRowLook.h"
#include "NamePattern.h"
#include "QueueSummary.h"
#include "QualityPresets.h"
#include "RowPictureDelegate.h"
#include "RunController.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "TypingLimit.h"
#include "Utf8Text.h"
#include "WavDropFilter.h"
#include "ui_TFormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QUrl>
#include <utility>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

namespace vellomar {

namespace {

constexpr int kListItemHeight = 13;
// The gauge's steps: a thousand, so the bar moves within a long file.
constexpr int kGaugeSteps = 1000;

QFont Verdana(int pixels, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void Fill(QComboBox* box, int rows, std::string_view (*shown)(int)) {
    for (int row = 0; row < rows; ++row)
        box->addItem(QStringFromUtf8(shown(row)));
    box->setCurrentIndex(-1); // no selection until the settings are loaded
}

// A label whose text is wider than its place grows to both sides, so a long
// home page address stays readable and centred.
void FitCentred(QLabel* label) {
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    QRect place = label->geometry();
    const QPoint centre = place.center();
    place.setWidth(needed);
    place.moveCenter(centre);
    if (place.left() < 0)
        place.moveLeft(0);
    label->setGeometry(place);
}

// Platforms without a window manager never activate a window; elsewhere the
// activation normally follows the first show within a few milliseconds.
int ActivationFallbackMs() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ? 0 : 1000;
}

QString PathText(const std::filesystem::path& path) {
    return path.empty() ? QString() : QFileInfo(path).filePath();
}

} // namespace

QString StripAccelerators(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                shown.append(caption[++i]);
            continue;
        }
        shown.append(caption[i]);
    }
    return shown;
}

TFormMain::TFormMain(IUserDialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFormMain>()) {
    const SettingsFiles settingsFiles = SettingsFilePaths();
    m_settingsLoadPath = PathText(settingsFiles.Load);
    m_settingsSavePath = PathText(settingsFiles.Save);
    if (dialogs) {
        m_dialogs = dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtUserDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }

    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(
        // TRANSLATORS: %1 the program and its version, %2 its author.
        QTr("%1 by %2").arg(QStringFromUtf8(kApplicationTitle), QStringFromUtf8(kAuthor)));
    m_ui->Label_About1->setText(QTr("Vellomar was written by %1 in 2000.").arg(QStringFromUtf8(kAuthor)));
    m_ui->Label_About2->setText(QStringFromUtf8(kHomePage));
    m_ui->Label_WAVDir->setText(QStringLiteral(" ")); // uic drops a text that is only blanks
    // The switch compares the caption with the core's, in whatever language.
    m_ui->Button_LAMEem->setText(QTr(kStartCaption));
    // The installed theme's icon where there is one, else the one built in.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.example.Vellomar"),
                                   QIcon(QStringLiteral(":/org.example.Vellomar.svg"))));
    SetAccessibleNames();

    ApplyLook();
    GrowCutCaptions(this); // after the fonts are set: the font found decides
    m_ui->Edit_OutputPattern->setPlaceholderText(
        QString::fromLatin1(kPatternPlaceholders.data(), static_cast<int>(kPatternPlaceholders.size())));
    FitPlaceholder(m_ui->Edit_OutputPattern);
    for (QLineEdit* edit : {m_ui->Edit_ID3Title, m_ui->Edit_ID3Artist, m_ui->Edit_ID3Album,
                            m_ui->Edit_ID3Year, m_ui->Edit_ID3Comment})
        KeepTypingLimit(edit);
    FillLists();
    m_ui->SpinEdit_EncodesAtOnce->setMaximum(MaxEncodesAtOnce());
    m_run = new RunController(*this, *m_ui->Button_LAMEem, *m_dialogs);
    m_run->KeepUncovered({m_ui->ListBox_WAVFiles, m_ui->ListBox_MP3Files});
    // A run through short files changes them every few milliseconds: four frames a second show it,
    // as the title does, and two encoders at once on short files keep up with the terminal's run.
    m_pacer = new PaintPacer({m_ui->ListBox_WAVFiles, m_ui->ListBox_MP3Files, m_ui->Gauge}, 250, this);
    ConnectHandlers();
    SetUpFolderIntake();
    m_ui->ListBox_WAVFiles->SetEmptyText(
        EmptyQueueHint(m_addFolderAction->shortcut().toString(QKeySequence::NativeText)));
    m_queueSize = new QueueSummary(*m_ui->ListBox_WAVFiles, *m_ui->Label_QueueSize, this);
    m_dropFilter = new WavDropFilter(
        m_ui->ListBox_WAVFiles, [this] { return !Running(); },
        [this](const QStringList& folders) { m_folderIntake->Add(folders); });

    // 600 by 600 with its frame, neither resizable nor maximisable, centred.
    new FixedWindowPlacement(this, m_ui->PageControl, QSize(600, 600));
}

TFormMain::~TFormMain() {
    // Before the list it follows, which goes with the window's other children.
    delete m_queueSize;
    // Before the queue and this window are half gone: an event its viewport
    // gets while they are destroyed must not reach the filter's calls into them.
    delete m_dropFilter;
}

void TFormMain::ApplyLook() {
    // The text colours are the palette's: a forced black is unreadable under a
    // dark colour scheme.
    setFont(Verdana(13));

    for (QListWidget* list : {m_ui->ListBox_WAVFiles, m_ui->ListBox_MP3Files}) {
        list->setFont(Verdana(11));
        list->setItemDelegate(new RowPictureDelegate(kListItemHeight, list));
        list->setUniformItemSizes(true);
    }

    m_ui->Gauge->setRange(0, kGaugeSteps);
    m_ui->Gauge->setValue(0);
    m_ui->Gauge->setStyleSheet(QStringLiteral("QProgressBar { background-color: black; color: white;"
                                              " border: 1px solid gray; text-align: center; }"
                                              " QProgressBar::chunk { background-color: blue; }"));
    // TRANSLATORS: the gauge's percentage, %p the figure ("41 %" in German).
    m_ui->Gauge->setFormat(QTr("%p%"));

    m_ui->Label_About1->setFont(Verdana(16, true));
    // In the palette's link colour (see LinkLabel), on a box of the window's
    // colour: the menu colour of the described window, and a background the
    // link colour is measured against (a style may shade the page itself).
    m_ui->Label_About2->setFont(Verdana(16, true, true));
    m_ui->Label_About2->setAutoFillBackground(true);
    FitCentred(m_ui->Label_About2);
    m_ui->Label_About3->setFont(Verdana(19));
    // Paths are shown as they are, even one that looks like markup.
    for (QLabel* path : {m_ui->Label_Location, m_ui->Label_MP3Dir, m_ui->Label_WAVDir})
        path->setTextFormat(Qt::PlainText);
}

// A screen reader names a field by the label whose buddy it is; without one
// it takes the title of the group the field sits in.
void TFormMain::SetAccessibleNames() {
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {m_ui->Label_WAV, m_ui->ListBox_WAVFiles},
        {m_ui->Label_MP3, m_ui->ListBox_MP3Files},
        {m_ui->Label_Progress, m_ui->Gauge},
        {m_ui->Label_Bitrate, m_ui->ComboBox_Bitrate},
        {m_ui->Label_Output, m_ui->ComboBox_Output},
        {m_ui->Label_VBRQuality, m_ui->ComboBox_VBRQuality},
        {m_ui->Label_MinVBR, m_ui->ComboBox_MinVBR},
        {m_ui->Label_MaxVBR, m_ui->ComboBox_MaxVBR},
        {m_ui->Label_ID3Title, m_ui->Edit_ID3Title},
        {m_ui->Label_ID3Artist, m_ui->Edit_ID3Artist},
        {m_ui->Label_ID3Album, m_ui->Edit_ID3Album},
        {m_ui->Label_ID3Genre, m_ui->ComboBox_ID3Genre},
        {m_ui->Label_ID3Year, m_ui->Edit_ID3Year},
        {m_ui->Label_ID3Comment, m_ui->Edit_ID3Comment},
        {m_ui->Label_EncodesAtOnce, m_ui->SpinEdit_EncodesAtOnce},
        {m_ui->Label_QualityPreset, m_ui->ComboBox_QualityPreset},
    };
    for (const auto& [label, control] : buddies) {
        label->setBuddy(control);
        // Lists take no name from a buddy.
        control->setAccessibleName(StripAccelerators(label->text()));
    }
    // The spin button has no caption: it is named by what its tooltip says it does.
    m_ui->SpinButton->setAccessibleName(m_ui->SpinButton->toolTip().section(u';', 0, 0));
}

void TFormMain::FillLists() {
    Fill(m_ui->ComboBox_Bitrate, kBitrateRows, BitrateShown);
    Fill(m_ui->ComboBox_Output, kOutputRows, OutputShown);
    Fill(m_ui->ComboBox_VBRQuality, kVBRQualityRows, VBRQualityDigit);
    Fill(m_ui->ComboBox_MinVBR, kBitrateRows, BitrateShown);
    Fill(m_ui->ComboBox_MaxVBR, kBitrateRows, BitrateShown);
    Fill(m_ui->ComboBox_ID3Genre, kGenreRows, GenreName);
    Fill(m_ui->ComboBox_QualityPreset, kQualityPresetRows, QualityPresetShown);
    // The preset names in the user's language; --preset keeps the English words.
    for (int row = 0; row < kQualityPresetRows; ++row)
        m_ui->ComboBox_QualityPreset->setItemText(row, QTr(QualityPresetShown(row)));
}

// The quality list follows every control of the settings table: a preset
// names the command's quality switches, so any of them can leave it.
void TFormMain::ConnectQualityControls() {
    connect(m_ui->ComboBox_QualityPreset, &QComboBox::activated, this, &TFormMain::QualityPresetChosen);
    for (const SettingBinding& row : SettingsTable()) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(row.Control));
        if (auto* box = qobject_cast<QComboBox*>(control); box && box != m_ui->ComboBox_QualityPreset)
            connect(box, &QComboBox::currentIndexChanged, this, &TFormMain::QualityControlChanged);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::toggled, this, &TFormMain::QualityControlChanged);
    }
    connect(m_ui->RadioButton_QualitySwitch, &QAbstractButton::toggled, this,
            &TFormMain::QualityControlChanged);
}

void TFormMain::ConnectHandlers() {
    const auto onClick = [this](QAbstractButton* button, void (TFormMain::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(m_ui->Button_LAMEem, &TFormMain::Button_LAMEemClick);
    onClick(m_ui->Button_Switch, &TFormMain::Button_SwitchClick);
    onClick(m_ui->Button_AddWAV, &TFormMain::Button_AddWAVClick);
    onClick(m_ui->Button_RemoveWAV, &TFormMain::Button_RemoveWAVClick);
    onClick(m_ui->Button_SaveSettings, &TFormMain::Button_SaveSettingsClick);
    onClick(m_ui->Button_RestoreDefaults, &TFormMain::Button_RestoreDefaultsClick);
    onClick(m_ui->Button_ClearID3Tags, &TFormMain::Button_ClearID3TagsClick);
    onClick(m_ui->Button_BrowseLAME, &TFormMain::Button_BrowseLAMEClick);
    onClick(m_ui->Button_BrowseMP3Dir, &TFormMain::Button_BrowseMP3DirClick);
    onClick(m_ui->Button_BrowseWAVDir, &TFormMain::Button_BrowseWAVDirClick);
    onClick(m_ui->Button_Usage, &TFormMain::Button_UsageClick);

    connect(m_ui->SpinButton, &TSpinButton::up, this, &TFormMain::SpinButtonUpClick);
    connect(m_ui->SpinButton, &TSpinButton::down, this, &TFormMain::SpinButtonDownClick);
    OnCtrlArrows(
        m_ui->ListBox_WAVFiles, [this] { SpinButtonUpClick(); }, [this] { SpinButtonDownClick(); });
    OnDeleteKey(m_ui->ListBox_WAVFiles, [this] { Button_RemoveWAVClick(); });
    connect(m_ui->Label_About2, &LinkLabel::clicked, this, &TFormMain::Label_About2Click);

    // The rules follow every change of a checked state, by the user or by
    // code (loading, restoring), so no caller has to remember to run them.
    connect(m_ui->CheckBox_VBR, &QCheckBox::toggled, this, &TFormMain::CheckBox_VBRClick);
    connect(m_ui->CheckBox_ID3TitleByFileName, &QCheckBox::toggled, this,
            &TFormMain::CheckBox_ID3TitleByFileNameClick);
    connect(m_ui->CheckBox_ID3ArtistByFileName, &QCheckBox::toggled, this,
            &TFormMain::CheckBox_ID3ArtistByFileNameClick);
    // A radio button's rule runs when it becomes checked.
    connect(m_ui->RadioButton_QualitySwitch, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton_QualitySwitchClick();
    });
    connect(m_ui->RadioButton_VBRMinMax, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RadioButton_VBRMinMaxClick();
    });
    ConnectQualityControls();
}

bool TFormMain::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activated)
        // Not from inside the activation itself: loading may show a box.
        QTimer::singleShot(0, this, &TFormMain::RunActivationOnce);
    return handled;
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_activationArmed) {
        m_activationArmed = true;
        QTimer::singleShot(ActivationFallbackMs(), this, &TFormMain::RunActivationOnce);
    }
}

void TFormMain::RunActivationOnce() {
    if (m_activated)
        return;
    m_activated = true;
    FormActivate();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (!m_run->TakeClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TFormMain::Running() const {
    return m_run->Running();
}

bool TFormMain::StopRequested() const {
    return m_run->CurrentState() == RunController::State::Stopping;
}

void TFormMain::Button_LAMEemClick() {
    // While a run encodes this button reads "Stop".
    if (m_run->Running()) {
        m_run->RequestStop();
        return;
    }
    m_report.reset();
    m_reportPath.clear();
    m_reportError.clear();
    m_madeMp3s.clear();
    m_closing = false;
    m_heldBox.reset();
    m_run->Run(*this, [this](const RunSummary&) { ShowClosingBox(); });
    m_closing = false;
    m_report.reset(); // every line is on the disk already
    if (m_heldBox) // a run that failed after its boxes began
        ShowClosingBox();
    // However the run ended (a window failing mid-run included), no row is being encoded now.
    QListWidget* list = m_ui->ListBox_WAVFiles;
    for (int row = 0; row < list->count(); ++row)
        if (RowLookOf(*list->item(row)) == QueueRowLook::Encoding)
            MarkWavEncoding(row, false);
}

std::string TFormMain::ModeCaption() const {
    return Utf8FromQString(StripAccelerators(m_ui->Button_LAMEem->text()));
}

int TFormMain::WavCount() const {
    return m_ui->ListBox_WAVFiles->count();
}

std::string TFormMain::WavAt(int index) const {
    const QListWidgetItem* item = m_ui->ListBox_WAVFiles->item(index);
    return item ? Utf8FromQString(item->text()) : std::string();
}

std::string TFormMain::AddedFolderAt(int index) const {
    const QListWidgetItem* item = m_ui->ListBox_WAVFiles->item(index);
    return item ? Utf8FromQString(item->data(kAddedFolderRole).toString()) : std::string();
}

void TFormMain::RemoveWavAt(int index) {
    QListWidget* list = m_ui->ListBox_WAVFiles;
    // Painted on a later turn of the event loop, which comes within a frame
    // while encoders run: a synchronous repaint per file would hold up the
    // next encoder of a queue of short files.
    m_pacer->Changing();
    delete list->takeItem(index);
}

// Rows being encoded are set in bold and described so to a screen reader;
// a row that stays after a failure says what became of its recording.
void TFormMain::MarkWavEncoding(int index, bool encoding) {
    QListWidgetItem* item = m_ui->ListBox_WAVFiles->item(index);
    if (!item)
        return;
    m_pacer->Changing();
    SetRowLook(*item, encoding ? QueueRowLook::Encoding : QueueRowLook::Waiting);
}

void TFormMain::MarkWavFailed(int index, const BookedFile& file) {
    QListWidgetItem* item = m_ui->ListBox_WAVFiles->item(index);
    if (!item)
        return;
    m_pacer->Changing();
    SetRowLook(*item, FailedRowLook(file.SourceAfterFailure()), QStringFromUtf8(file.Reason));
}

void TFormMain::AppendMp3(const std::string& name) {
    QListWidget* list = m_ui->ListBox_MP3Files;
    m_pacer->Changing();
    list->addItem(QStringFromUtf8(name));
}

// The gauge shows the share of the run's audio encoded (RunProgressed), in
// steps fine enough for the bar to move within a long file; the count of
// files gone through goes to the title. A count of 0 is a run's start.
void TFormMain::SetGauge(int progress, int maximum) {
    if (progress <= 0 && m_ui->Gauge->value() != 0) {
        m_pacer->Changing();
        m_ui->Gauge->setValue(0);
    }
    m_run->Progress(progress, maximum);
}

void TFormMain::RunProgressed(const RunProgressReport& report) {
    // Only a change repaints: the run reports several times a second.
    const int value = static_cast<int>(std::lround(std::clamp(report.Fraction, 0.0, 1.0) * kGaugeSteps));
    if (value != m_ui->Gauge->value()) {
        m_pacer->Changing();
        m_ui->Gauge->setValue(value);
    }
    m_run->Progressed(report);
}

void TFormMain::ErrorBox(const std::string& text) {
    m_dialogs->ErrorBox(QStringFromUtf8(text));
}

// A closing box waits until the next one comes or the run is over: only the
// last gets the buttons.
void TFormMain::InformationBox(const std::string& text) {
    if (!m_closing) {
        m_dialogs->InformationBox(QStringFromUtf8(text));
        return;
    }
    if (m_heldBox)
        ShowWithoutChoices(*m_heldBox);
    m_heldBox = HeldBox{false, QStringFromUtf8(text), {}};
}

void TFormMain::WarningBoxWithDetails(const std::string& text, const std::string& details) {
    if (!m_closing) {
        m_dialogs->WarningBoxWithDetails(QStringFromUtf8(text), QStringFromUtf8(details));
        return;
    }
    if (m_heldBox)
        ShowWithoutChoices(*m_heldBox);
    m_heldBox = HeldBox{true, QStringFromUtf8(text), QStringFromUtf8(details)};
}

void TFormMain::ShowWithoutChoices(const HeldBox& box) {
    if (box.Warning)
        m_dialogs->WarningBoxWithDetails(box.Text, box.Details);
    else
        m_dialogs->InformationBox(box.Text);
}

// Each file's line goes into the run's report as it is bookkept; the report
// is made with the first, so a run refused at once leaves none.
void TFormMain::FileBooked(const BookedFile& file) {
    if (file.Outcome == BookedFile::Result::Encoded)
        m_madeMp3s.append(QStringFromUtf8(file.Mp3Path));
    if (!m_report && m_reportPath.isEmpty() && m_reportError.isEmpty()) {
        const QString folder = m_reportsFolder.isEmpty() ? ReportsFolder() : m_reportsFolder;
        m_report = CreateRunReport(folder, QDateTime::currentDateTime(), m_reportError);
        if (m_report)
            m_reportPath = QStringFromUtf8(m_report->Path());
    }
    if (m_report && !m_report->Add(file)) {
        m_reportError = QStringFromUtf8(m_report->Error());
        m_report.reset();
    }
}

void TFormMain::ShowClosingBox() {
    if (!m_heldBox)
        return;
    HeldBox box = *std::exchange(m_heldBox, std::nullopt);
    if (!m_reportError.isEmpty())
        box.Text += u'\n' + ReportNotWrittenText(m_reportError);
    QStringList choices;
    const bool folder = !m_madeMp3s.isEmpty();
    const bool report = !m_reportPath.isEmpty() && m_reportError.isEmpty();
    if (folder)
        choices << QTr(kOpenFolderChoice);
    if (report)
        choices << QTr(kShowReportChoice);
    if (choices.isEmpty()) {
        ShowWithoutChoices(box);
        return;
    }
    const int chosen = m_dialogs->BoxWithChoices(box.Warning, box.Text, box.Details, choices);
    if (chosen < 0)
        return;
    if (choices.at(chosen) == QTr(kOpenFolderChoice)) {
        // The desktop's file manager, as the desktop opens a folder.
        const QString where = Mp3Folder();
        if (!m_dialogs->OpenUrl(QUrl::fromLocalFile(where)))
            m_dialogs->ErrorBox(FolderNotOpenedError(where));
        return;
    }
    auto* window = new ReportWindow(m_reportPath, this);
    window->show();
    window->raise();
}

// The folder of the run's MP3s: the output folder where one is set (with the
// folder structure kept, the MP3s are below it), else the one folder that
// holds them all, else the first MP3's.
QString TFormMain::Mp3Folder() const {
    const QString outputFolder = QStringFromUtf8(ReadSettings().MP3Dir).trimmed();
    if (!outputFolder.isEmpty() && QFileInfo(outputFolder).isDir())
        return QFileInfo(outputFolder).absoluteFilePath();
    QString common = QFileInfo(m_madeMp3s.value(0)).absolutePath();
    for (const QString& mp3 : m_madeMp3s) {
        const QString folder = QFileInfo(mp3).absolutePath();
        while (!common.isEmpty() && folder != common && !folder.startsWith(common + u'/'))
            common = common.section(u'/', 0, -2);
    }
    return common.isEmpty() ? QFileInfo(m_madeMp3s.value(0)).absolutePath() : common;
}

void TFormMain::PlainBox(const std::string& text) {
    m_dialogs->PlainBox(QStringFromUtf8(text));
}

bool TFormMain::CommandBox(const std::string& text, int number, int count) {
    return m_dialogs->CommandBox(QStringFromUtf8(text), number, count);
}

void TFormMain::RunEnding(const RunSummary& summary) {
    m_run->RunEnding(summary);
    m_closing = true;
}

std::unique_ptr<EncoderProcess>
TFormMain::StartEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments, bool showOutput) {
    return m_run->StartEncoder(pass, arguments, showOutput);
}

void TFormMain::EncoderEnded(const EncoderPass& pass) {
    m_run->EncoderEnded(pass);
}

void TFormMain::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                const std::vector<std::intptr_t>& alsoWakeOn) {
    m_run->WaitForEncoders(running, milliseconds, alsoWakeOn);
}

} // namespace vellomar
