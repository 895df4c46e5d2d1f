// session_manager: a desktop's session manager (XSMP over ICE) for the
// end-to-end tests. Prints "listening <ids>" (the value for SESSION_MANAGER),
// then takes commands on stdin, one a line:
//
//     save <any|errors|none> <0|1> [both|local|global]   -> save-sent
//     die                                                -> die-sent
//     cancel                                             -> cancel-sent
//     quit
//
// and prints what clients say as it comes: registered <id>, interact-request,
// interact-done cancel=<0|1>, phase2-request, save-done success=<0|1>,
// save-request, properties <names>, closed; save-complete-sent after a save
// without shutdown. A bad command gets "error <what>". It ends on quit or
// when stdin closes.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Client
{
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
    bool registered = false;
    bool saving = false;
};

std::vector<std::unique_ptr<Client>> clients;
std::set<std::string> issuedIds;
// One client talks to the user at a time, as on a desktop; the rest wait here.
Client *interacting = nullptr;
std::deque<Client *> waitingToInteract;
bool checkpoint = false; // the save under way ends in SaveComplete, not Die

// Flushed at once: a test is waiting for the line.
void Say(const std::string &line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

// Only clients on this machine's own sockets get in. libICE names a peer by
// the transport it came through: "local/<host>" (abstract socket),
// "unix/<host>" (socket file), "tcp/..." or "inet6/..." otherwise.
bool IsLocal(const char *name)
{
    return name != nullptr &&
           (std::strncmp(name, "local/", 6) == 0 || std::strncmp(name, "unix/", 5) == 0);
}

Bool LocalOnly(char *hostName)
{
    if (IsLocal(hostName))
        return True;
    std::fprintf(stderr, "session_manager: refused %s\n", hostName ? hostName : "(no host)");
    return False;
}

Client *Find(SmsConn sms)
{
    for (auto &client : clients) {
        if (client->sms == sms)
            return client.get();
    }
    return nullptr;
}

// `done` no longer talks to the user (or never did); the next in line may.
void PassInteraction(Client *done)
{
    std::erase(waitingToInteract, done);
    if (interacting == done)
        interacting = nullptr;
    while (interacting == nullptr && !waitingToInteract.empty()) {
        interacting = waitingToInteract.front();
        waitingToInteract.pop_front();
        SmsInteract(interacting->sms);
    }
}

// A checkpoint ends with SaveComplete to all once every client is done.
void FinishCheckpoint()
{
    for (auto &client : clients) {
        if (client->saving)
            return;
    }
    if (!checkpoint)
        return;
    checkpoint = false;
    for (auto &client : clients) {
        if (client->registered)
            SmsSaveComplete(client->sms);
    }
    Say("save-complete-sent");
}

// Its connection is closed by the caller. Without cleanUp the connection is
// already gone, and SmsCleanUp would touch it.
void Forget(Client *client, bool cleanUp = true)
{
    PassInteraction(client);
    if (cleanUp)
        SmsCleanUp(client->sms);
    client->sms = nullptr;
    client->registered = client->saving = false;
    Say("closed");
    FinishCheckpoint();
}

Status RegisterClient(SmsConn sms, SmPointer, char *previousId)
{
    std::string id;
    // A previous id is taken back only if this run gave it out; otherwise the
    // client is told so and registers afresh.
    if (previousId != nullptr) {
        id = previousId;
        std::free(previousId);
        if (!issuedIds.contains(id))
            return 0;
    } else {
        char *generated = SmsGenerateClientID(sms);
        id = generated ? generated : "1test-" + std::to_string(issuedIds.size());
        std::free(generated);
    }
    issuedIds.insert(id);
    SmsRegisterClientReply(sms, id.data());
    Find(sms)->registered = true;
    Say("registered " + id);
    return 1;
}

// Drops a client whose connection is still there.
void Drop(Client *client)
{
    if (client->sms != nullptr)
        Forget(client);
    IceSetShutdownNegotiation(client->ice, False);
    IceCloseConnection(client->ice); // inside a callback: freed when IceProcessMessages returns
    client->ice = nullptr;
}

void CloseConnection(SmsConn sms, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    Drop(Find(sms));
}

Status NewClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    for (auto &client : clients) {
        if (client->ice == SmsGetIceConnection(sms))
            client->sms = sms;
    }
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    *callbacks = {};
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = [](SmsConn conn, SmPointer, int) {
        Say("interact-request");
        waitingToInteract.push_back(Find(conn));
        PassInteraction(nullptr);
    };
    callbacks->interact_done.callback = [](SmsConn conn, SmPointer, Bool cancelShutdown) {
        Say(std::string("interact-done cancel=") + (cancelShutdown ? "1" : "0"));
        PassInteraction(Find(conn));
    };
    callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
        Say("save-request");
    };
    callbacks->save_yourself_phase2_request.callback = [](SmsConn conn, SmPointer) {
        Say("phase2-request");
        SmsSaveYourselfPhase2(conn);
    };
    callbacks->save_yourself_done.callback = [](SmsConn conn, SmPointer, Bool success) {
        Say(std::string("save-done success=") + (success ? "1" : "0"));
        Find(conn)->saving = false;
        PassInteraction(Find(conn)); // in case it never said it was done talking
        FinishCheckpoint();
    };
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **props) {
        std::string line = "properties";
        for (int i = 0; i < count; ++i) {
            line.append(" ").append(props[i]->name);
            SmFreeProperty(props[i]);
        }
        std::free(props);
        Say(line);
    };
    callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    };
    callbacks->get_properties.callback = [](SmsConn conn, SmPointer) {
        SmsReturnProperties(conn, 0, nullptr);
    };
    return 1;
}

// Returns false on quit.
bool Command(const std::string &line)
{
    static const std::map<std::string, int> styles{{"any", SmInteractStyleAny},
                                                   {"errors", SmInteractStyleErrors},
                                                   {"none", SmInteractStyleNone}};
    static const std::map<std::string, int> types{
        {"both", SmSaveBoth}, {"local", SmSaveLocal}, {"global", SmSaveGlobal}};
    std::istringstream words(line);
    std::string verb, style, shutdown, type = "both";
    words >> verb >> style >> shutdown >> type;
    if (verb == "save") {
        if (!styles.contains(style) || !types.contains(type) ||
            (shutdown != "0" && shutdown != "1")) {
            Say("error bad save: " + line);
            return true;
        }
        checkpoint = shutdown == "0";
        for (auto &client : clients) {
            client->saving = client->registered;
            if (client->registered)
                SmsSaveYourself(client->sms, types.at(type), !checkpoint, styles.at(style), False);
        }
        Say("save-sent");
    } else if (verb == "die" || verb == "cancel") {
        if (verb == "cancel") {
            waitingToInteract.clear();
            interacting = nullptr;
        }
        for (auto &client : clients) {
            if (client->registered)
                (verb == "die" ? SmsDie : SmsShutdownCancelled)(client->sms);
        }
        Say(verb + "-sent");
    } else if (!verb.empty() && verb != "quit") {
        Say("error unknown command: " + line);
    }
    return verb != "quit";
}

// The libraries' own handlers end the process on a broken connection; a
// client that dies mid-save must only be dropped.
void IgnoreIoError(IceConn) {}
void ReportIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int, IcePointer)
{
    std::fprintf(stderr, "session_manager: ICE error %d on message %d\n", errorClass, minor);
}
void ReportSmError(SmsConn, Bool, int minor, unsigned long, int errorClass, int, SmPointer)
{
    std::fprintf(stderr, "session_manager: SM error %d on message %d\n", errorClass, minor);
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(ReportIceError);
    SmsSetErrorHandler(ReportSmError);

    char error[256] = "";
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!SmsInitialize("Cantorix tests", "1.0", NewClient, nullptr, LocalOnly, sizeof error,
                       error) ||
        !IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    // libICE opens TCP too; those sockets are shut so that only this machine
    // can reach us, and they are left out of the address.
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], LocalOnly);
        char *id = IceGetListenConnectionString(listeners[i]);
        if (IsLocal(id))
            local.push_back(listeners[i]);
        else
            shutdown(IceGetListenConnectionNumber(listeners[i]), SHUT_RDWR);
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "session_manager: no local transport to listen on\n");
        return 1;
    }
    char *ids = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
    Say(std::string("listening ") + ids);
    std::free(ids);

    std::string input;
    for (bool running = true; running;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj listener : local)
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (auto &client : clients)
            fds.push_back({IceConnectionNumber(client->ice), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue; // EINTR
        // Connections first, so that what a client said before a command was
        // printed is reported before the command's answer.
        for (size_t i = 0; i < clients.size(); ++i) {
            Client *client = clients[i].get();
            if (fds[1 + local.size() + i].revents == 0)
                continue;
            IceProcessMessagesStatus status = IceProcessMessages(client->ice, nullptr, nullptr);
            if (status == IceProcessMessagesConnectionClosed) {
                if (client->sms != nullptr)
                    Forget(client, false);
                client->ice = nullptr;
            } else if (status == IceProcessMessagesIOError ||
                       IceConnectionStatus(client->ice) == IceConnectRejected) {
                Drop(client);
            }
        }
        std::erase_if(clients, [](auto &client) { return client->ice == nullptr; });
        for (size_t i = 0; i < local.size(); ++i) {
            IceAcceptStatus status;
            IceConn ice = fds[1 + i].revents ? IceAcceptConnection(local[i], &status) : nullptr;
            if (ice != nullptr && status == IceAcceptSuccess)
                clients.push_back(std::make_unique<Client>(Client{ice}));
        }
        if (fds[0].revents != 0) {
            char buffer[512];
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            running = got > 0;
            input.append(buffer, static_cast<size_t>(std::max<ssize_t>(got, 0)));
            for (size_t end; running && (end = input.find('\n')) != std::string::npos;) {
                running = Command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
    }
    for (auto &client : clients)
        Drop(client.get());
    IceFreeListenObjs(count, listeners);
    return 0;
}
