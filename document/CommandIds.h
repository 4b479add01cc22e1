#pragma once

// The numbered commands of menus, toolbar and keys, shared by the core handlers and the shell.
namespace lmx::cmd {

inline constexpr int New = 57600;
inline constexpr int Open = 57601;
inline constexpr int Close = 57602;
inline constexpr int Save = 57603;
inline constexpr int SaveAs = 57604;
inline constexpr int PrintSetup = 57606;
inline constexpr int Print = 57607;
inline constexpr int PrintDirect = 57608;
inline constexpr int PrintPreview = 57609;
inline constexpr int SendMail = 57612;
// The two bounds are inclusive and span 16 numbers; 57616 + 2 = 57618, for instance, is the third.
// The 14 numbers between them have no name here, so a search for a free value by name misses them.
inline constexpr int RecentFileFirst = 57616;
inline constexpr int RecentFileLast = 57631;
// The list isn't in numeric order: 57665 stands before 57664, so check the whole list before
// taking a number.
inline constexpr int Exit = 57665;
inline constexpr int About = 57664;
inline constexpr int HelpIndex = 57667;
inline constexpr int HelpUsing = 57668;
inline constexpr int ContextHelp = 57669;
inline constexpr int Help = 57670;
inline constexpr int NextPane = 57680;
inline constexpr int PrevPane = 57681;
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTile = 57651;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditPaste = 57637;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;

inline constexpr int DirectoryEnter = 1; // Enter in the edit field of the directory combo
inline constexpr int Undo = 130;
inline constexpr int ReformFromDirectory = 133;
inline constexpr int ViewSettings = 135;
inline constexpr int AddSelected = 139;
inline constexpr int AddAll = 140;
inline constexpr int EditSelected = 142;
inline constexpr int EditAll = 143;
inline constexpr int DeleteSelected = 144;
inline constexpr int DeleteAll = 145;
inline constexpr int ClearPreliminary = 146;
inline constexpr int FieldSettings = 148;
inline constexpr int PrintLayout = 150;
inline constexpr int AdvancedPrintSettings = 154;
inline constexpr int OpenPreliminaryExternally = 157;
inline constexpr int AdditionalSettings = 161;
inline constexpr int OpenFinalExternally = 162;
inline constexpr int ToggleDirectoryBar = 174;
inline constexpr int Sort = 176;
inline constexpr int SetFilter = 177;
inline constexpr int RemoveFilter = 178;
inline constexpr int ImportImage = 181;
inline constexpr int CopyToBuffer = 182;
inline constexpr int PasteFromBuffer = 183;
inline constexpr int ManualSortOn = 185;
inline constexpr int ManualSortOff = 186;
inline constexpr int CopyFilesToDirectory = 189;
inline constexpr int ImportAccess = 190;
inline constexpr int ExportAccess = 191;
inline constexpr int RenamePreliminaryFile = 198;
inline constexpr int RenameFinalFile = 200;
inline constexpr int CopyFieldData = 203;
inline constexpr int DeleteFieldData = 206;
inline constexpr int PreliminaryInfo = 208;
inline constexpr int FinalInfo = 210;
inline constexpr int SaveDefaults = 217;
inline constexpr int FillField = 32789;
// The CSV exchange of the final set.
inline constexpr int ImportCsv = 32850;
inline constexpr int ExportCsv = 32851;
// Field 13 of the records whose picture moved.
inline constexpr int FindMovedImages = 32852;
// Fills a field of the final set from the pictures' camera metadata.
inline constexpr int FillFromMetadata = 32853;
// Groups of duplicate pictures in the set of the active pane.
inline constexpr int FindDuplicates = 32854;
// A static web gallery of the final set as shown.
inline constexpr int MakeWebGallery = 32855;
// The fields of the final set's shown records into their pictures' XMP, and back.
inline constexpr int WriteFieldsToXmp = 32856;
inline constexpr int ReadFieldsFromXmp = 32857;

} // namespace lmx::cmd
