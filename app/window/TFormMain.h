#pragma once

// The main window: three pages ("Main", "Settings", "About") holding every
// control, the handlers behind them, and the host side of the batch run.
// The controls are the only store of the settings while the program runs.

#include "JsonLinesReport.h"
#include "RunQueue.h"
#include "UserDialogs.h"

#include <QAction>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TFormMain;
}

namespace vellomar {

class EncoderOutputWindow;
class PaintPacer;
class FolderIntake;
class QueueSummary;
class RunController;

class TFormMain : public QWidget, private IRunQueueHost {
    Q_OBJECT
public:
    // dialogs: where boxes and dialogs go; nullptr means the real Qt ones.
    explicit TFormMain(IUserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TFormMain() override;

    IUserDialogs& Dialogs() const { return *m_dialogs; }

    // A snapshot of the settings as the controls hold them right now.
    TEncodeSettings ReadSettings() const override;

    // Defaults to "SETTINGS.INI" in the executable's folder, or the user's
    // configuration folder (see SettingsLocation.h). One file for both.
    void SetSettingsFilePath(const QString& path) { m_settingsLoadPath = m_settingsSavePath = path; }
    // A file that is read but not written (left in a system folder).
    void SetSettingsFilePaths(const QString& load, const QString& save) {
        m_settingsLoadPath = load;
        m_settingsSavePath = save;
    }
    QString SettingsFilePath() const { return m_settingsSavePath; }
    QString SettingsLoadPath() const { return m_settingsLoadPath; }

    // Files named on the command line, as a file manager passes them: WAV
    // files are queued as "Add WAV file(s)" queues them; one error box names
    // every other name.
    void AddCommandLineFiles(const QStringList& names);
    // Folders added through a drop, the command line or "Add folder..." are
    // still being walked or queued.
    bool AddingFolders() const;
    // The context menu's "Add folder..." entry of the WAV queue.
    QAction* AddFolderAction() const { return m_addFolderAction; }
    // The count and length beside the queue's caption.
    QueueSummary& QueueSize() const { return *m_queueSize; }

    bool Activated() const { return m_activated; } // FormActivate has run
    bool Running() const;                          // a batch run is going on
    // The run's owner: its state, stop and close handling, its observers.
    RunController& Run() const { return *m_run; }
    // Where the reports of the window's runs go (ReportsFolder() unless a test says otherwise).
    void SetReportsFolder(const QString& folder) { m_reportsFolder = folder; }
    // The report of the last run; empty when it wrote none.
    QString LastReport() const { return m_reportPath; }

public slots:
    void FormActivate();
    void Button_LAMEemClick();
    void Button_SwitchClick();
    void Button_AddWAVClick();
    void AddFolderClick();
    void Button_RemoveWAVClick();
    void SpinButtonUpClick();
    void SpinButtonDownClick();
    void Button_SaveSettingsClick();
    void Button_RestoreDefaultsClick();
    void CheckBox_VBRClick();
    void RadioButton_QualitySwitchClick();
    void RadioButton_VBRMinMaxClick();
    void CheckBox_ID3TitleByFileNameClick();
    void CheckBox_ID3ArtistByFileNameClick();
    void Button_ClearID3TagsClick();
    void Button_BrowseLAMEClick();
    void Button_BrowseMP3DirClick();
    void Button_BrowseWAVDirClick();
    void Button_UsageClick();
    void Label_About2Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyLook();
    void FillLists();
    void ConnectHandlers();
    void SetUpFolderIntake();
    void RunActivationOnce();
    void ApplySettings(const TEncodeSettings& settings);
    // Whether the values put in come from a record (a load) or are the defaults.
    enum class ValuesFrom { Record, Defaults };
    void PutInControls(const TEncodeSettings& s, ValuesFrom from, const TEncodeSettings* before = nullptr);
    void QualityPresetChosen(int row);
    void QualityControlChanged();
    void ConnectQualityControls();
    void SetAccessibleNames();
    QString DialogStartFolder(const std::string& remembered) const;
    std::filesystem::path DialogMemoryPath() const;

    // IRunQueueHost
    std::string ModeCaption() const override;
    int WavCount() const override;
    std::string WavAt(int index) const override;
    std::string AddedFolderAt(int index) const override;
    void RemoveWavAt(int index) override;
    void MarkWavEncoding(int index, bool encoding) override;
    void MarkWavFailed(int index, const BookedFile& file) override;
    void AppendMp3(const std::string& name) override;
    void SetGauge(int progress, int maximum) override;
    void RunProgressed(const RunProgressReport& report) override;
    void ErrorBox(const std::string& text) override;
    void InformationBox(const std::string& text) override;
    void WarningBoxWithDetails(const std::string& text, const std::string& details) override;
    void PlainBox(const std::string& text) override;
    bool CommandBox(const std::string& text, int number, int count) override;
    void RunEnding(const RunSummary& summary) override;
    void FileBooked(const BookedFile& file) override;
    // The run's last closing box, with "Open folder" and "Show report" where they lead somewhere.
    void ShowClosingBox();
    QString Mp3Folder() const;
    bool StopRequested() const override;
    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments,
                                                 bool showOutput) override;
    void EncoderEnded(const EncoderPass& pass) override;
    void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                         const std::vector<std::intptr_t>& alsoWakeOn) override;

    std::unique_ptr<Ui::TFormMain> m_ui;
    std::unique_ptr<QtUserDialogs> m_ownDialogs;
    IUserDialogs* m_dialogs;
    QString m_settingsLoadPath;
    QString m_settingsSavePath;     // empty: nowhere to save
    RunController* m_run = nullptr; // a child of the window
    PaintPacer* m_pacer = nullptr;  // the lists' and the gauge's repaints during a run
    FolderIntake* m_folderIntake = nullptr; // a child of the window
    QAction* m_addFolderAction = nullptr;
    QueueSummary* m_queueSize = nullptr; // a child of the window
    QObject* m_dropFilter = nullptr;     // a child of the queue, gone before it
    bool m_puttingSettings = false; // the quality list waits until every value is in
    bool m_activationArmed = false;
    bool m_activated = false;
    QString m_lameDialogFileName; // the encoder dialog proposes it; empty: the encoder's own name

    // The run's report and what its closing box offers.
    QString m_reportsFolder;
    std::unique_ptr<JsonLinesReport> m_report;
    QString m_reportPath;
    QString m_reportError;  // why the report could not be written
    QStringList m_madeMp3s; // by this run
    bool m_closing = false; // the run's closing boxes are coming
    struct HeldBox {
        bool Warning = false;
        QString Text, Details;
    };
    std::optional<HeldBox> m_heldBox; // the last closing box so far, shown once it is known to be the last
    // A closing box as it came: not the last, or the last with nothing to offer.
    void ShowWithoutChoices(const HeldBox& box);
};

// A button caption as shown: single "&" accelerator marks dropped, "&&" kept as "&".
QString StripAccelerators(const QString& caption);

} // namespace vellomar
