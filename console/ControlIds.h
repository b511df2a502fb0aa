#pragma once

// The numbers of the windows' controls and of the commands, named once.
// Every windowed folder includes this header; it lives beside the tool
// windows, the folder the others already build on. The numbers of the Regs
// and Port items have their one home in the menu table.

// Commands of the menu bar and the accelerators.
inline constexpr int kCommandSynchronize = 1130; // also the panel's button
inline constexpr int kCommandReset = 1134;       // also the panel's button
inline constexpr int kCommandSaveSetup = 32929;
inline constexpr int kCommandLoadSetup = 32930;
inline constexpr int kCommandRegisterDialog = 32931;
inline constexpr int kCommandDebuggerDialog = 32932;
inline constexpr int kCommandRegisterDialogKey = 32933; // F2, from the main window and the console
// Undo and redo of chip settings: the standard Undo command (Ctrl+Z,
// Alt+Backspace), which had no handler, and Redo beside it.
inline constexpr int kCommandUndo = 57643;
inline constexpr int kCommandRedo = 57644;
inline constexpr int kCommandAbout = 57664;
inline constexpr int kCommandExit = 57665;

// The panel form's controls.
inline constexpr int kIdRGainList = 105;
inline constexpr int kIdRVolList = 103; // hidden
inline constexpr int kIdRVolSlider = 1138;
inline constexpr int kIdRsdBox = 1086;
inline constexpr int kIdHddBox = 1084;
inline constexpr int kIdNSdtList = 107;
inline constexpr int kIdNecdBox = 1005;
inline constexpr int kIdNccNormal = 1006;
inline constexpr int kIdNccClear = 1007;
inline constexpr int kIdNccFreeze = 1008;
inline constexpr int kIdAecdBox = 1001;
inline constexpr int kIdAccNormal = 1002;
inline constexpr int kIdAccClear = 1003;
inline constexpr int kIdAccFreeze = 1004;
inline constexpr int kIdASdtList = 108;
inline constexpr int kIdHwlDBox = 1078;
inline constexpr int kIdNpfdBox = 1082;
inline constexpr int kIdNpcdBox = 1083;
inline constexpr int kIdTdBox = 1079;
inline constexpr int kIdApfdBox = 1080;
inline constexpr int kIdApcdBox = 1081;
inline constexpr int kIdTsdBox = 1077;
inline constexpr int kIdTVolSlider = 1137;
inline constexpr int kIdTVolList = 104; // hidden
inline constexpr int kIdTGainList = 106;
inline constexpr int kIdSynchronizeButton = kCommandSynchronize;
inline constexpr int kIdAecGroup = 1121;
inline constexpr int kIdAErleLabel = 1106;
inline constexpr int kIdAFNseLabel = 1107;
inline constexpr int kIdAecTapsLabel = 1108;
inline constexpr int kIdGBLabel = 1109;
inline constexpr int kIdPCSenLabel = 1110;
inline constexpr int kIdRxSuppressionGroup = 1114;
inline constexpr int kIdRSThdLabel = 1087;
inline constexpr int kIdRDbtSLabel = 1088;
inline constexpr int kIdRDSRmpLabel = 1089;
inline constexpr int kIdTxSuppressionGroup = 1115;
inline constexpr int kIdTSThdLabel = 1094;
inline constexpr int kIdTDbtSLabel = 1095;
inline constexpr int kIdTDSRmpLabel = 1096;
inline constexpr int kIdTSAttLabel = 1097;
inline constexpr int kIdTSBiasLabel = 1098;
inline constexpr int kIdTSMdeLabel = 1099;
inline constexpr int kIdControlGroup = 1133;
inline constexpr int kIdNseRmpLabel = 1105;
inline constexpr int kIdHalfDuplexGroup = 1132;
inline constexpr int kIdHDlyLabel = 1100;
inline constexpr int kIdHHoldLabel = 1101;
inline constexpr int kIdTHDetLabel = 1104;
inline constexpr int kIdIdlTxLabel = 1102;
inline constexpr int kIdRHDetLabel = 1103;
inline constexpr int kIdNecGroup = 1120;
inline constexpr int kIdNErleLabel = 1090;
inline constexpr int kIdNFNseLabel = 1091;
inline constexpr int kIdNecTapsLabel = 1092;
inline constexpr int kIdAuNECDLabel = 1093;
inline constexpr int kIdRVolGroup = 1113;
inline constexpr int kIdTVolGroup = 1112;
inline constexpr int kIdRGainGroup = 1116;
inline constexpr int kIdTGainGroup = 1117;
inline constexpr int kIdMicLabel = 1111;
inline constexpr int kIdNSdtGroup = 1118;
inline constexpr int kIdASdtGroup = 1119;
inline constexpr int kIdRegister0Label = 1122;
inline constexpr int kIdRegister3Label = 1123;
inline constexpr int kIdRegister1Label = 1125;
inline constexpr int kIdRegister4Label = 1126;
inline constexpr int kIdRegister2Label = 1127;
inline constexpr int kIdRegister5Label = 1128;
inline constexpr int kIdRegisterFrame = 1131;
inline constexpr int kIdResetButton = kCommandReset;

// The console.
inline constexpr int kIdConsoleInput = 1018;
inline constexpr int kIdConsoleOutput = 1019;

// The register details: boxes 1003..1074 (register 0 bit 15 first), word
// texts 1075..1080.
inline constexpr int kIdFirstBitBox = 1003;
inline constexpr int kIdFirstWordText = 1075;

// The About box.
inline constexpr int kIdAboutVersion = 1122;
inline constexpr int kIdAboutOk = 1;
