// Thunderbird's first run on the account: it keeps the password (the script's one argument) as
// a user would have it kept, and opens the inbox once, which makes the account's folder with its folder summaries and
// finds the server's Trash. Returns the status of opening the inbox (0 when it worked).
return (async () => {
  const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
  const server = MailServices.accounts.accounts.find(a => a.incomingServer.type == "imap").incomingServer;
  const login = Cc["@mozilla.org/login-manager/loginInfo;1"].createInstance(Ci.nsILoginInfo);
  const origin = "imap://" + server.hostname;
  login.init(origin, null, origin, server.username, arguments[0], "", "");
  await Services.logins.addLoginAsync(login);
  const inbox = server.rootFolder.getFolderWithFlags(Ci.nsMsgFolderFlags.Inbox);
  const window = Services.wm.getMostRecentWindow("mail:3pane");
  return await new Promise(resolve => {
    MailServices.imap.selectFolder(inbox, {
      QueryInterface: ChromeUtils.generateQI(["nsIUrlListener"]),
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) { resolve(status); },
    }, window.msgWindow);
  });
})();
