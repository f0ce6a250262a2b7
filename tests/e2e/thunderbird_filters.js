// Opens the inbox, which fetches the new mail and runs the account's incoming filters on it,
// and returns what Thunderbird read: {"opened": status of opening the inbox (0 when it worked),
// "filters": each filter of the account's list as [name, enabled, type, actions, terms], with
// an action as its name and a term as [attribute, operator, value, all terms must hold],
// "inbox": the senders of the inbox's messages as Thunderbird lists them}.
return (async () => {
  const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
  const server = MailServices.accounts.accounts.find(a => a.incomingServer.type == "imap").incomingServer;
  const inbox = server.rootFolder.getFolderWithFlags(Ci.nsMsgFolderFlags.Inbox);
  const window = Services.wm.getMostRecentWindow("mail:3pane");
  const opened = await new Promise(resolve => {
    MailServices.imap.selectFolder(inbox, {
      QueryInterface: ChromeUtils.generateQI(["nsIUrlListener"]),
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) { resolve(status); },
    }, window.msgWindow);
  });
  const nameOf = (names, value) => Object.keys(names).find(name => names[name] === value) ?? String(value);
  const list = server.getFilterList(null);
  const filters = [];
  for (let i = 0; i < list.filterCount; i++) {
    const filter = list.getFilterAt(i);
    filters.push([filter.filterName, filter.enabled, filter.filterType,
                  filter.sortedActionList.map(action => nameOf(Ci.nsMsgFilterAction, action.type)),
                  filter.searchTerms.map(term => [nameOf(Ci.nsMsgSearchAttrib, term.attrib),
                                                  nameOf(Ci.nsMsgSearchOp, term.op), term.value.str,
                                                  term.booleanAnd])]);
  }
  return { opened, filters, inbox: [...inbox.messages].map(header => header.author) };
})();
