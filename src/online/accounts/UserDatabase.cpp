/*
 * Checks database keys and fetches shared parameters as raw JSON text. A fetch needs a signed-in
 * user id and a database, and ends by marking the request done, whether with the text or with a
 * failure.
 */
#include "online/accounts/UserDatabase.h"

#include "online/accounts/AccountManager.h"
#include "platform/cloud/JsonTree.h"

namespace LumaFox {

bool IsValidDatabaseKey(std::string_view id) { return platform::cloud::IsValidKey(id); }

// The request must not be null, as every path uses it unchecked.
void ParameterDatabase::GetParameters(const std::string& subPath, const std::shared_ptr<AccountRequest>& request) {
  AccountManager* manager = accountManager;
  platform::cloud::DatabaseService* db = manager ? manager->GetFirebaseDatabase() : nullptr;
  if (!manager || manager->GetUserId().empty() || !db) {
    request->SetDone(AccountRequest::ErrorCode::FAILURE);
    return;
  }
  // Unlike a user id, subPath may span several levels, so each segment is checked on its own, and
  // one bad segment fails the request before any read starts.
  for (const std::string& segment : platform::cloud::SplitPath(subPath)) {
    if (!IsValidDatabaseKey(segment)) {
      platform::Log::Error("Parameter path \"" + subPath + "\" cannot name a database node");
      request->SetDone(AccountRequest::ErrorCode::FAILURE);
      return;
    }
  }
  // The callback holds only the request, so it does not depend on this object still existing.
  db->Get(platform::cloud::Query::At(path + "/" + subPath),
          [request](const platform::cloud::TaskOutcome& o, const platform::cloud::Snapshot& snap) {
            if (o.status == platform::cloud::TaskStatus::Cancelled) {
              platform::Log::Error("Database query was canceled.");
              request->SetDone(AccountRequest::ErrorCode::FAILURE);
            } else if (o.status == platform::cloud::TaskStatus::Faulted) {
              platform::Log::Error("Database error :" + o.error);
              request->SetDone(AccountRequest::ErrorCode::FAILURE);
            } else {
              request->SetResult(snap.RawJson());
              request->SetDone(AccountRequest::ErrorCode::SUCCESS);
            }
          });
}

}  // namespace LumaFox
